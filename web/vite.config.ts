import { readFileSync, readdirSync } from "node:fs";
import { availableParallelism } from "node:os";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import tailwindcss from "@tailwindcss/vite";
import { licensesPlugin } from "./settings/licenses-plugin";

const webRoot = fileURLToPath(new URL(".", import.meta.url));
const testFiles = (readdirSync(webRoot, { recursive: true }) as string[]).filter((f) => /\.test\.tsx?$/.test(f) && !f.startsWith("node_modules")).sort();
const needsIsolation = (file: string) =>
  /\bvi\.(mock|doMock|unmock|stubGlobal|stubEnv|useFakeTimers|spyOn|resetModules)\b|@vitest-environment|\b(globalThis|window|self)\.[\w$]+\s*=[^=]/.test(
    readFileSync(webRoot + file, "utf8"),
  );

// The deployment profile (service origins) is the same file the host compiles in.
const profileName = process.env.CORVANTA_PROFILE ?? "local";
const profile = JSON.parse(readFileSync(fileURLToPath(new URL(`../config/profiles/${profileName}.json`, import.meta.url)), "utf8"));

// The PDF renderer's standard fonts and character maps, served as files of the interface: it fetches
// them by URL (pdfjsAssets/), so they are emitted into the build as they are.
function pdfjsAssets() {
  const root = fileURLToPath(new URL("./node_modules/pdfjs-dist/", import.meta.url));
  return {
    name: "corvanta-pdfjs-assets",
    apply: "build" as const,
    generateBundle(this: { emitFile(f: { type: "asset"; fileName: string; source: Uint8Array }): string }) {
      for (const dir of ["standard_fonts", "cmaps"]) {
        for (const name of readdirSync(root + dir)) {
          if (name.startsWith("LICENSE")) continue;
          this.emitFile({ type: "asset", fileName: `pdfjs/${dir}/${name}`, source: readFileSync(root + dir + "/" + name) });
        }
      }
    },
  };
}

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/",
  plugins: [tailwindcss(), pdfjsAssets(), licensesPlugin(fileURLToPath(new URL(".", import.meta.url)))],
  resolve: { alias: { "@": fileURLToPath(new URL(".", import.meta.url)) } },
  define: { __CORVANTA_PROFILE__: JSON.stringify(profile) },
  build: {
    outDir: fileURLToPath(new URL("../dist", import.meta.url)),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 2000,
    // The libraries every start needs are split into three companion modules of the main one;
    // the boot document preloads them beside it, so they download in parallel. Libraries that
    // only lazily loaded pages use stay in those pages' chunks.
    rolldownOptions: {
      // Libraries written for server rendering mark modules "use client"; this app renders only in
      // the window, so the bundler's note that the mark is dropped is noise in every build.
      onwarn(warning, warn) {
        if (warning.code === "MODULE_LEVEL_DIRECTIVE") return;
        warn(warning);
      },
      output: {
        codeSplitting: {
          groups: [
            { name: "react", tags: ["$initial"], test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/ },
            {
              name: "kit",
              tags: ["$initial"],
              test: /node_modules[\\/](@radix-ui|@floating-ui|lucide-react|react-remove-scroll[^\\/]*|react-style-singleton|use-callback-ref|use-sidecar|aria-hidden|get-nonce|tslib)[\\/]/,
            },
            { name: "data", tags: ["$initial"], test: /node_modules[\\/]/ },
          ],
        },
      },
    },
  },
  server: { port: 1420, strictPort: true },
  test: {
    // Most tests are rules over plain data and need no document; a file that renders or touches the
    // browser's objects says so with "// @vitest-environment jsdom" on its first line (a DOM for every
    // file was a fifth of the suite's CPU).
    environment: "node",
    // Vitest leaves a core to itself by default: one worker on a 2-core machine, with the second core idle.
    maxWorkers: Math.max(2, availableParallelism() - 1),
    exclude: ["node_modules/**"],
    // A file of rules over plain data shares its worker's loaded modules with the files before it: a fresh
    // module graph for each file was over half the suite's CPU. A file that mocks, stubs, fakes timers,
    // sets globals or has a document gets a fresh one, as a mock only holds for modules loaded after it.
    projects: [
      { extends: true, test: { name: "isolated", include: testFiles.filter(needsIsolation) } },
      { extends: true, test: { name: "shared", include: testFiles.filter((f) => !needsIsolation(f)), isolate: false } },
    ],
  },
});
