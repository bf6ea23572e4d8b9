// The double's layers, bottom to top:
//   stores and seeds (src/*.ts, src/lib, src/collab, src/media, the realtime hub) →
//   routes (src/routes, one module per area, loaded by server.ts) →
//   the composition (server.ts, main.ts and the Socket.IO server, which reads stores and routes).
// Route modules push realtime events and add socket hooks through the hub, never through the
// socket server. Tests sit above everything.
const TOP = ["^src/main\\.ts$", "^src/server\\.ts$", "^src/realtime/socket-server\\.ts$"];
const ROUTES = "^src/routes/";
const SEEDS = "^src/[a-z-]*seed\\.ts$";

module.exports = {
  forbidden: [
    { name: "no-circular", severity: "error", from: {}, to: { circular: true } },
    {
      name: "not-to-unresolvable",
      comment: "every import resolves (an unresolved one would slip past the rules below)",
      severity: "error",
      from: {},
      to: { couldNotResolve: true },
    },
    {
      name: "bottom-not-to-routes",
      comment: "stores, seeds and helpers sit below the routes: what two layers share moves down",
      severity: "error",
      from: { path: "^src/", pathNot: [ROUTES, ...TOP] },
      to: { path: ROUTES },
    },
    {
      name: "bottom-not-to-top",
      comment: "stores, seeds and helpers never reach the composition or the socket server",
      severity: "error",
      from: { path: "^src/", pathNot: [ROUTES, ...TOP] },
      to: { path: TOP },
    },
    {
      name: "routes-not-to-realtime-server",
      comment: "routes reach realtime through src/realtime/hub.ts; the socket server sits above them",
      severity: "error",
      from: { path: ROUTES },
      to: { path: "^src/realtime/socket-server\\.ts$" },
    },
    {
      name: "routes-not-to-composition",
      comment: "server.ts loads the routes; they never import it or main.ts",
      severity: "error",
      from: { path: ROUTES },
      to: { path: ["^src/main\\.ts$", "^src/server\\.ts$"] },
    },
    {
      name: "seeds-import-seeds",
      comment: "seeds build on other seeds, the store and src/lib only",
      severity: "error",
      from: { path: SEEDS },
      to: { path: "^src/", pathNot: [SEEDS, "^src/store\\.ts$", "^src/lib/"] },
    },
    {
      name: "lib-stands-alone",
      comment: "src/lib holds plain helpers (tokens, signatures) that know nothing of the double",
      severity: "error",
      from: { path: "^src/lib/" },
      to: { path: "^src/", pathNot: "^src/lib/" },
    },
    {
      name: "media-stands-alone",
      comment: "the media server knows nothing of the double: routes wire it to the double's state",
      severity: "error",
      from: { path: "^src/media/" },
      to: { path: "^src/", pathNot: "^src/media/" },
    },
    {
      name: "src-not-to-test",
      comment: "the double never imports its tests' helpers",
      severity: "error",
      from: { path: "^src/" },
      to: { path: "^test/" },
    },
  ],
  options: {
    tsConfig: { fileName: "tsconfig.json" },
    tsPreCompilationDeps: true,
    doNotFollow: { path: "node_modules" },
    exclude: { path: "node_modules" },
    // Packages' "exports" maps are read as Node reads them for an ES module (nodemailer's parts).
    enhancedResolveOptions: { extensions: [".ts", ".js", ".json"], exportsFields: ["exports"], conditionNames: ["import", "node", "default"] },
  },
};
