// A small method + path router. Patterns: literal segments, ":name" for one segment, and a final
// "*" for the rest of the path (captured as params["*"]). Literal routes win over parameter routes
// added for the same method regardless of order, so "/organisations/invitations/accept" is not
// taken for "/organisations/:id/...".
import type { Handler, Router } from "./context.ts";

interface Route {
  method: string;
  segments: string[];
  handler: Handler;
  literal: number;
}

export class SimpleRouter implements Router {
  private routes: Route[] = [];

  route(method: string, pattern: string, handler: Handler): void {
    const segments = pattern.split("/").filter(Boolean);
    const literal = segments.filter((s) => !s.startsWith(":") && s !== "*").length;
    this.routes.push({ method: method.toUpperCase(), segments, handler, literal });
    // More literal segments first; stable for equal counts.
    this.routes.sort((a, b) => b.literal - a.literal);
  }
  get(p: string, h: Handler) {
    this.route("GET", p, h);
  }
  post(p: string, h: Handler) {
    this.route("POST", p, h);
  }
  put(p: string, h: Handler) {
    this.route("PUT", p, h);
  }
  patch(p: string, h: Handler) {
    this.route("PATCH", p, h);
  }
  delete(p: string, h: Handler) {
    this.route("DELETE", p, h);
  }

  /** The handler and params for a request, or "method" when the path exists for another method. */
  find(method: string, path: string): { handler: Handler; params: Record<string, string> } | "method" | undefined {
    const parts = path.split("/").filter(Boolean);
    let other = false;
    for (const r of this.routes) {
      const params = match(r.segments, parts);
      if (!params) continue;
      if (r.method === method || (method === "HEAD" && r.method === "GET")) return { handler: r.handler, params };
      other = true;
    }
    return other ? "method" : undefined;
  }
}

function match(pattern: string[], parts: string[]): Record<string, string> | undefined {
  const params: Record<string, string> = {};
  for (let i = 0; i < pattern.length; i++) {
    const seg = pattern[i]!;
    if (seg === "*") {
      params["*"] = parts.slice(i).map(safeDecode).join("/");
      return params;
    }
    const part = parts[i];
    if (part === undefined) return undefined;
    if (seg.startsWith(":")) params[seg.slice(1)] = safeDecode(part);
    else if (seg !== part) return undefined;
  }
  return pattern.length === parts.length ? params : undefined;
}

function safeDecode(s: string): string {
  try {
    return decodeURIComponent(s);
  } catch {
    return s;
  }
}
