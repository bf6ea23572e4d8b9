// Prints the JavaScript the sign-in screen needs before it can show: the entry chunk and the
// chunks it imports statically, raw and gzip. Run after `cd web && npm run build`.
import { readFileSync, existsSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { join } from "node:path";

const dist = join(import.meta.dirname, "../dist");
const html = readFileSync(join(dist, "index.html"), "utf8");
const entry = [...html.matchAll(/<script[^>]+src="([^"]+\.js)"/g)].map((m) => m[1]);
const preloads = [...html.matchAll(/<link[^>]+rel="modulepreload"[^>]+href="([^"]+\.js)"/g)].map((m) => m[1]);
const files = [...new Set([...entry, ...preloads])].filter((f) => existsSync(join(dist, f)));
let raw = 0;
let gz = 0;
for (const f of files) {
  const bytes = readFileSync(join(dist, f));
  raw += bytes.length;
  gz += gzipSync(bytes, { level: 9 }).length;
  console.log(`${f}\t${bytes.length} B\t${gzipSync(bytes, { level: 9 }).length} B gzip`);
}
console.log(`initial JS to the sign-in screen: ${raw} B raw, ${gz} B gzip (${(gz / 1024).toFixed(1)} KiB; goal 110,000 B)`);
