// Build-time list of the npm components the interface ships (its runtime dependencies), read from
// the installed packages so the Licenses page cannot drift from what is bundled.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Plugin } from "vite";

const ID = "virtual:corvanta-licenses";

export function shippedLicenses(webDir: string): Array<{ name: string; version: string; license: string }> {
  const pkg = JSON.parse(readFileSync(join(webDir, "package.json"), "utf8"));
  return Object.keys(pkg.dependencies ?? {})
    .sort()
    .map((name) => {
      const p = JSON.parse(readFileSync(join(webDir, "node_modules", name, "package.json"), "utf8"));
      const license = typeof p.license === "string" ? p.license : (p.license?.type ?? "see package");
      return { name, version: String(p.version), license };
    });
}

export function licensesPlugin(webDir: string): Plugin {
  return {
    name: "corvanta-licenses",
    resolveId: (id) => (id === ID ? "\0" + ID : undefined),
    load: (id) => (id === "\0" + ID ? `export default ${JSON.stringify(shippedLicenses(webDir))};` : undefined),
  };
}
