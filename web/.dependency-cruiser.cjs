// The interface's layers, bottom to top; each room imports only from rooms below it:
//   native (the host bridge) → api (REST, session, realtime, uploads) → store → desktop (host operations
//   that also need the REST client or toasts) → core UI (ui, files, media, calls) → shell (the layout's
//   pieces and the registries areas use) → areas (one folder each) → app (the page map, the registrations,
//   the root).
// Areas never import one another: what two areas share belongs to the core.
const AREAS = [
  "ai",
  "chat",
  "code",
  "drive",
  "guest",
  "help",
  "home",
  "meetings",
  "office",
  "projects",
  "qa",
  "recruiting",
  "settings",
  "whiteboard",
  "email",
  "admin",
  "social",
  "growth",
  "hr",
];
const CORE_UI = ["ui", "files", "media", "calls"];
const room = (names) => `^(${names.join("|")})/`;
const layer = (name, allowed) => ({
  name: `${name}-imports-only-below`,
  comment: `${name} may import only from ${allowed.join(", ") || "itself"}`,
  severity: "error",
  from: { path: room([name]) },
  to: { path: "^[^/]+/", pathNot: [room([name, ...allowed]), "node_modules"] },
});

module.exports = {
  forbidden: [
    { name: "no-circular", severity: "error", from: {}, to: { circular: true } },
    {
      name: "not-to-unresolvable",
      comment: "every import resolves (an unresolved one would slip past the rules below); the build's own virtual modules and tools resolve through Vite",
      severity: "error",
      from: {},
      to: { couldNotResolve: true, pathNot: "^(virtual:|vite(st)?(/|$)|@tailwindcss/)" },
    },
    layer("native", []),
    layer("api", ["native"]),
    layer("store", ["native", "api"]),
    layer("desktop", ["native", "api", "store"]),
    ...CORE_UI.map((r) => layer(r, ["native", "api", "store", "desktop", ...CORE_UI.filter((o) => o !== r)])),
    layer("shell", ["native", "api", "store", "desktop", ...CORE_UI]),
    ...AREAS.map((a) => layer(a, ["native", "api", "store", "desktop", ...CORE_UI, "shell"])),
    {
      name: "unknown-room",
      comment: "every folder of the interface has a place in the layers above",
      severity: "error",
      from: { path: "^[^/]+/", pathNot: [room(["native", "api", "store", "desktop", ...CORE_UI, "shell", ...AREAS, "app"]), "node_modules"] },
      to: {},
    },
  ],
  options: {
    tsConfig: { fileName: "tsconfig.json" },
    tsPreCompilationDeps: true,
    doNotFollow: { path: "node_modules" },
    exclude: { path: "^(node_modules|dist)/" },
    enhancedResolveOptions: { extensions: [".ts", ".tsx", ".js", ".json"] },
  },
};
