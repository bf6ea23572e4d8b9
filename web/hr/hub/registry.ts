// Which module fills each hub tab. Later HR modules add theirs; a tab without one shows its header
// over an empty body.
import type { ComponentType } from "react";
import { lazyModule, type LazyModule } from "@/shell/lazy-module";

const modules = new Map<string, LazyModule | ComponentType>();

/** A tab whose code loads on first use; it renders without suspending once loaded (see registerHubTabNow). */
export function registerHubTab(id: string, load: () => Promise<{ default: ComponentType }>): void {
  modules.set(id, lazyModule(load));
}

/**
 * A tab whose code comes with the hub's own, for the tab the hub opens on: a lazy tab suspends once,
 * and React holds back revealing it for up to 300 ms after the fallback showed, which kept the
 * overview's requests from starting until then.
 */
export function registerHubTabNow(id: string, component: ComponentType): void {
  modules.set(id, component);
}

export function hubTabModule(id: string): LazyModule | ComponentType | null {
  return modules.get(id) ?? null;
}
