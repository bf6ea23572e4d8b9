// Link previews. The double never reaches the internet: it "fetches" only the fixture pages it
// serves itself under /__fixtures/link/ and parses their title and og: tags; any other address
// answers null, as the service does for a site it cannot reach.
import type { Ctx } from "../context.ts";

export const FIXTURE_PREFIX = "/__fixtures/link/";

// A 1×1 PNG: the preview image of the fixture pages.
export const FIXTURE_PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", "base64");

const PAGES: Record<string, (origin: string) => string> = {
  "release-notes": (o) =>
    `<!doctype html><html><head><title>Release notes — Corvanta</title>
<meta property="og:title" content="Release notes &amp; fixes">
<meta property="og:description" content="What changed in this release.">
<meta property="og:site_name" content="Corvanta Docs">
<meta property="og:image" content="${o}${FIXTURE_PREFIX}release-notes.png"></head><body>notes</body></html>`,
  bare: () => `<!doctype html><html><head></head><body>No title here</body></html>`,
};

export interface Preview {
  url: string;
  title: string | null;
  description: string | null;
  imageUrl: string | null;
  siteName: string | null;
  domain: string;
}

const decode = (s: string) =>
  s
    .replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'")
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&amp;/g, "&")
    .trim();

/** The title, description, image and site name of a page, og: tags first. */
export function parsePreview(url: string, html: string): Preview {
  const meta = (name: string): string | null => {
    for (const tag of html.match(/<meta\b[^>]*>/gi) ?? []) {
      const key = /\b(?:property|name)\s*=\s*["']([^"']+)["']/i.exec(tag)?.[1]?.toLowerCase();
      const content = /\bcontent\s*=\s*["']([^"']*)["']/i.exec(tag)?.[1];
      if (key === name && content !== undefined) return decode(content) || null;
    }
    return null;
  };
  const title = meta("og:title") ?? (/<title[^>]*>([^<]*)<\/title>/i.exec(html)?.[1] ? decode(/<title[^>]*>([^<]*)<\/title>/i.exec(html)![1]!) || null : null);
  return {
    url,
    title,
    description: meta("og:description") ?? meta("description"),
    imageUrl: meta("og:image"),
    siteName: meta("og:site_name"),
    domain: new URL(url).hostname,
  };
}

/** The fixture behind a URL, when the URL is one of this double's own fixture addresses. */
function fixtureOf(raw: string, ownHost: string | undefined): { name: string; origin: string } | null {
  let u: URL;
  try {
    u = new URL(raw);
  } catch {
    return null;
  }
  // Its own address: a loopback name on the port this request came in on.
  const port = ownHost?.split(":").pop();
  const loopback = ["127.0.0.1", "localhost", "[::1]"].includes(u.hostname);
  if (u.protocol !== "http:" || !loopback || !port || u.port !== port || !u.pathname.startsWith(FIXTURE_PREFIX)) return null;
  return { name: u.pathname.slice(FIXTURE_PREFIX.length), origin: u.origin };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;

  r.get(FIXTURE_PREFIX + ":name", (req, res) => {
    const name = req.params.name ?? "";
    if (name.endsWith(".png")) return res.send(FIXTURE_PNG, "image/png");
    const page = PAGES[name];
    if (!page) return res.error(404, "Not found", "NOT_FOUND");
    res.send(page("http://" + (req.headers.host ?? "")), "text/html; charset=utf-8");
  });

  r.get("/link-preview", (req, res) => {
    if (!ctx.auth.require(req, res)) return;
    const url = req.query.get("url") ?? "";
    const f = fixtureOf(url, req.headers.host);
    const page = f && PAGES[f.name];
    res.json(page ? parsePreview(url, page(f.origin)) : null);
  });

  r.get("/link-preview/image", (req, res) => {
    if (!ctx.auth.require(req, res)) return;
    const f = fixtureOf(req.query.get("url") ?? "", req.headers.host);
    if (!f || !f.name.endsWith(".png")) return res.error(404, "Image not found", "NOT_FOUND");
    res.send(FIXTURE_PNG, "image/png");
  });
}
