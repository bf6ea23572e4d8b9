// Build-time list of the components the program ships: the interface's runtime npm dependencies,
// read from the installed packages, and the host's system libraries, read from the build's own
// library list and the system's package records, so the Licenses page cannot drift.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Plugin } from "vite";

const ID = "virtual:corvanta-licenses";

export interface Component {
  name: string;
  version: string;
  license: string;
}

export function shippedLicenses(webDir: string): Component[] {
  const pkg = JSON.parse(readFileSync(join(webDir, "package.json"), "utf8"));
  return Object.keys(pkg.dependencies ?? {})
    .sort()
    .map((name) => {
      const p = JSON.parse(readFileSync(join(webDir, "node_modules", name, "package.json"), "utf8"));
      const license = typeof p.license === "string" ? p.license : (p.license?.type ?? "see package");
      return { name, version: String(p.version), license };
    });
}

/** The pkg-config modules the host links, as its build lists them (plus the JSON library). */
export function hostModules(cmakeText: string): string[] {
  // Every pkg-config list counts: the libraries opened on first use ship with the host too.
  const mods = [...cmakeText.matchAll(/pkg_check_modules\(\s*\w+\s+REQUIRED(?:\s+IMPORTED_TARGET)?([^)]*)\)/g)].flatMap((m) =>
    m[1]!.split(/\s+/).filter(Boolean),
  );
  if (/find_package\(nlohmann_json\b/.test(cmakeText)) mods.push("nlohmann_json");
  return mods;
}

/** The first licence named in a machine-readable copyright file. */
export function firstLicense(copyright: string): string | null {
  return /^License:\s*(.+)$/m.exec(copyright)?.[1]?.trim() ?? null;
}

const run = (cmd: string, args: string[]) => {
  try {
    return execFileSync(cmd, args, { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();
  } catch {
    return "";
  }
};

/** The host's libraries with their versions and licences; empty where the system cannot tell. */
export function hostLibraries(repoDir: string): Component[] {
  const cmake = join(repoDir, "CMakeLists.txt");
  if (!existsSync(cmake)) return [];
  const seen = new Map<string, Component>();
  for (const mod of hostModules(readFileSync(cmake, "utf8"))) {
    const version = run("pkg-config", ["--modversion", mod]);
    if (!version) continue;
    const pc = join(run("pkg-config", ["--variable=pcfiledir", mod]), mod + ".pc");
    const owner = run("dpkg-query", ["--search", pc]).split(":")[0] ?? "";
    const name = owner ? owner.replace(/-dev$/, "") : mod;
    if (seen.has(name)) continue;
    const copyright = owner ? join("/usr/share/doc", owner, "copyright") : "";
    const license = (copyright && existsSync(copyright) && firstLicense(readFileSync(copyright, "utf8"))) || "see package";
    seen.set(name, { name, version, license });
  }
  return [...seen.values()].sort((a, b) => a.name.localeCompare(b.name));
}

export function licensesPlugin(webDir: string): Plugin {
  return {
    name: "corvanta-licenses",
    resolveId: (id) => (id === ID ? "\0" + ID : undefined),
    load: (id) =>
      id === "\0" + ID ? `export default ${JSON.stringify({ interface: shippedLicenses(webDir), host: hostLibraries(join(webDir, "..")) })};` : undefined,
  };
}
