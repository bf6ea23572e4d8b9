// The update feed at the profile's update endpoint. By default it names the running version, so
// the app's check finds no update; a control route offers a newer version whose package is signed
// with the double's test key (or served altered after signing, to test that it is refused).
import { createHash, randomBytes } from "node:crypto";
import type { Ctx } from "../context.ts";
import { signPackage, testPublicKey } from "../lib/minisign.ts";

export const CURRENT_VERSION = "1.3.9";
const PLATFORM = "linux-x86_64";

interface Offer {
  version: string;
  notes: string;
  pubDate: string;
  served: Buffer;
  signature: string;
}

export function register(ctx: Ctx): void {
  let offer: Offer | undefined;
  ctx.onReset(() => (offer = undefined));

  const packageUrl = (version: string) => `${ctx.origin()}/downloads/corvanta-${version}`;

  ctx.router.get("/downloads/update.json", (_req, res) => {
    const version = offer?.version ?? CURRENT_VERSION;
    res.json({
      version,
      notes: offer?.notes ?? "",
      pub_date: offer?.pubDate ?? "2026-01-01T00:00:00Z",
      platforms: { [PLATFORM]: { url: packageUrl(version), signature: offer?.signature ?? "" } },
    });
  });

  ctx.router.get("/downloads/:file", (req, res) => {
    if (!offer || req.params.file !== `corvanta-${offer.version}`) return res.error(404, "Not found", "NOT_FOUND");
    res.send(offer.served, "application/octet-stream");
  });

  // Body: {version, notes?, package? (Base64; random bytes when absent), size?, tamper?}.
  // Answers the key the app must trust and the digest of the signed package.
  ctx.router.post("/__control/updates", (req, res) => {
    const b = req.body ?? {};
    if (typeof b.version !== "string" || !/^\d+\.\d+\.\d+/.test(b.version)) return res.error(400, "version is required", "BAD_UPDATE");
    const signed = typeof b.package === "string" ? Buffer.from(b.package, "base64") : randomBytes(typeof b.size === "number" ? b.size : 256 * 1024);
    const signature = signPackage(signed);
    const served = Buffer.from(signed);
    if (b.tamper === true) served[served.length >> 1] ^= 0xff;
    offer = { version: b.version, notes: typeof b.notes === "string" ? b.notes : "", pubDate: new Date().toISOString(), served, signature };
    res.json({ version: b.version, pubkey: testPublicKey(), sha256: createHash("sha256").update(signed).digest("hex") }, 201);
  });
  ctx.router.delete("/__control/updates", (_req, res) => {
    offer = undefined;
    res.json({ ok: true });
  });
  ctx.router.get("/__control/updates/pubkey", (_req, res) => res.json({ pubkey: testPublicKey() }));
}
