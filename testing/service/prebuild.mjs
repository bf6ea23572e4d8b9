// Test files and everything of ours they import (the double, the end-to-end harness), bundled once per
// run into plain JavaScript under a .prebuilt/ folder beside them, so each test file's process starts
// without a TypeScript loader: that loader, its worker thread and its compiler process cost seconds of
// CPU in every file's process. Packages stay outside the bundle, imported from where
// their importer would find them. Source locations are kept: import.meta.dirname and
// import.meta.url mean the source file's folder and address, and stack traces map back to the .ts
// lines (source maps).
import { build } from "esbuild";
import { existsSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { SourceMap } from "node:module";
import { dirname, isAbsolute, join, relative, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const ROUTES = join(import.meta.dirname, "src/route-modules.ts");

/** Where this run's bundles of the test files under `root` go: a folder per run, so two runs of one
 * checkout never remove each other's. */
export const outOf = (root) => join(root, ".prebuilt", String(process.pid));

/** The bundle a test file (relative to `root`) runs as. */
export const prebuilt = (root, file) => join(outOf(root), relative(root, resolve(root, file)).replace(/\.ts$/, ".mjs"));

const sourcePlaces = {
  name: "source-places",
  setup(b) {
    b.onLoad({ filter: /\.ts$/ }, (args) => {
      if (args.path.includes("/node_modules/")) return undefined;
      const text = readFileSync(args.path, "utf8")
        .replaceAll("import.meta.dirname", JSON.stringify(dirname(args.path)))
        .replaceAll("import.meta.url", JSON.stringify(pathToFileURL(args.path).href));
      return { contents: text, loader: "ts" };
    });
  },
};

// The double loads its route modules from their folder at run time; in a bundle they are listed.
const staticRoutes = {
  name: "static-routes",
  setup(b) {
    b.onLoad({ filter: /route-modules\.ts$/ }, (args) => {
      if (args.path !== ROUTES) return undefined;
      const dir = join(dirname(ROUTES), "routes");
      // The files routeFiles() picks.
      const files = readdirSync(dir)
        .filter((f) => f.endsWith(".ts") && !f.endsWith(".test.ts") && !f.endsWith(".d.ts"))
        .sort();
      const lines = files.map((f, i) => `import * as m${i} from ${JSON.stringify(join(dir, f))};`);
      lines.push(`export const routeFiles = () => ${JSON.stringify(files)};`);
      lines.push(`export async function routeModules() { return [${files.map((f, i) => `{ file: ${JSON.stringify(f)}, mod: m${i} }`).join(", ")}]; }`);
      return { contents: lines.join("\n"), loader: "js", resolveDir: dir };
    });
  },
};

// A package import becomes an import of the file the importer would load, so packages of the double
// (in its own node_modules) resolve from the bundle's folder too.
const packagesOutside = {
  name: "packages-outside",
  setup(b) {
    b.onResolve({ filter: /^[^./]/ }, async (args) => {
      if (args.pluginData?.outside || args.path.startsWith("node:")) return undefined;
      const found = await b.resolve(args.path, { kind: args.kind, resolveDir: args.resolveDir, importer: args.importer, pluginData: { outside: true } });
      if (found.errors.length) return { errors: found.errors };
      return { path: found.path, external: true };
    });
  },
};

export async function prebuild(root, files) {
  const OUT = outOf(root);
  rmSync(OUT, { recursive: true, force: true });
  process.on("exit", () => rmSync(OUT, { recursive: true, force: true }));
  // Folders of runs that were killed before their exit.
  for (const name of existsSync(dirname(OUT)) ? readdirSync(dirname(OUT)) : [])
    if (!alive(Number(name))) rmSync(join(dirname(OUT), name), { recursive: true, force: true });
  await build({
    entryPoints: files.map((f) => resolve(root, f)),
    outbase: root,
    outdir: OUT,
    outExtension: { ".js": ".mjs" },
    bundle: true,
    splitting: true,
    format: "esm",
    platform: "node",
    target: "node20",
    sourcemap: "linked",
    sourcesContent: false,
    logLevel: "warning",
    plugins: [staticRoutes, sourcePlaces, packagesOutside],
  });
}

function alive(pid) {
  try {
    return pid > 0 && (process.kill(pid, 0), true);
  } catch (e) {
    return e.code === "EPERM";
  }
}

/** The test file a bundle under `root` stands for (any other path is returned as it is). */
export function sourceOf(root, file) {
  // Past the run's own folder (the reporters run in another process than the one that bundled).
  const rel = relative(join(root, ".prebuilt"), file);
  return rel.startsWith("..") || isAbsolute(rel) ? file : join(root, rel.replace(/^[^/]+\//, "").replace(/\.mjs$/, ".ts"));
}

// Stack frames in the bundles, read back to the .ts lines. Only failures need it, so the maps are read
// then, instead of by every process at start (Node's --enable-source-maps reads them all, for a second
// of CPU per file).
const maps = new Map();
export function sourceFrame(frame) {
  return frame.replace(/(?:file:\/\/)?(\/[^\s():]+\.mjs):(\d+):(\d+)/, (whole, file, line, column) => {
    if (!file.includes("/.prebuilt/")) return whole;
    if (!maps.has(file)) {
      try {
        maps.set(file, new SourceMap(JSON.parse(readFileSync(`${file}.map`, "utf8"))));
      } catch {
        maps.set(file, null);
      }
    }
    const entry = maps.get(file)?.findEntry(Number(line) - 1, Number(column) - 1);
    if (!entry?.originalSource) return whole;
    const source = entry.originalSource.startsWith("file:") ? fileURLToPath(entry.originalSource) : resolve(dirname(file), entry.originalSource);
    return `${source}:${entry.originalLine + 1}:${entry.originalColumn + 1}`;
  });
}
