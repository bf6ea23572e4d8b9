// The details panels areas offer the right-hand panel, by view key; the app registers them at start.
import type { LazyModule } from "./lazy-module";

const panels: Partial<Record<string, LazyModule>> = {};

export function registerDetailsPanel(view: string, panel: LazyModule): void {
  panels[view] = panel;
}

export const detailsPanelOf = (view: string): LazyModule | undefined => panels[view];
