// Which module fills each hub tab. Later HR modules add theirs; a tab without one shows its header
// over an empty body.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";

const modules = new Map<string, LazyExoticComponent<ComponentType>>();

export function registerHubTab(id: string, load: () => Promise<{ default: ComponentType }>): void {
  modules.set(id, lazy(load));
}

export function hubTabModule(id: string): LazyExoticComponent<ComponentType> | null {
  return modules.get(id) ?? null;
}
