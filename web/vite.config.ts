import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import tailwindcss from "@tailwindcss/vite";
import { licensesPlugin } from "./settings/licenses-plugin";

// The deployment profile (service origins) is the same file the host compiles in.
const profileName = process.env.CORVANTA_PROFILE ?? "local";
const profile = JSON.parse(
  readFileSync(fileURLToPath(new URL(`../config/profiles/${profileName}.json`, import.meta.url)), "utf8"),
);

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/",
  plugins: [tailwindcss(), licensesPlugin(fileURLToPath(new URL(".", import.meta.url)))],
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
      output: {
        codeSplitting: {
          groups: [
            { name: "react", tags: ["$initial"], test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/ },
            { name: "kit", tags: ["$initial"], test: /node_modules[\\/](@radix-ui|@floating-ui|lucide-react|react-remove-scroll[^\\/]*|react-style-singleton|use-callback-ref|use-sidecar|aria-hidden|get-nonce|tslib)[\\/]/ },
            { name: "data", tags: ["$initial"], test: /node_modules[\\/]/ },
          ],
        },
      },
    },
  },
  server: { port: 1420, strictPort: true },
  test: {
    environment: "jsdom",
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**"],
  },
});
