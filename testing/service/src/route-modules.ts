// The route modules of routes/, in name order. Loaded from the folder, so a new module needs no list;
// a bundle of the double (the end-to-end suite's prebuilt tests) puts a static list in this module's place.
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

export interface RouteModule {
  file: string;
  mod: { register?: unknown };
}

const ROUTES_DIR = fileURLToPath(new URL("./routes/", import.meta.url));

export function routeFiles(dir = ROUTES_DIR): string[] {
  return readdirSync(dir)
    .filter((f) => f.endsWith(".ts") && !f.endsWith(".test.ts") && !f.endsWith(".d.ts"))
    .sort();
}

export async function routeModules(): Promise<RouteModule[]> {
  const out: RouteModule[] = [];
  // One after another: a module's top level may rely on those named before it.
  for (const file of routeFiles()) out.push({ file, mod: await import(pathToFileURL(join(ROUTES_DIR, file)).href) });
  return out;
}
