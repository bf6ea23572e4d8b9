// Page lookups over the page map the app registers at start: view key → page. A view without a
// registered page shows the empty page; an unknown view shows the home page.
import type { ComponentType } from "react";
import { VIEW_KEYS } from "@/store/views";
import { lazyModule as page, useLoaded, type LazyModule } from "./lazy-module";

const empty = page(() => import("./pages/EmptyPage"));
let home: LazyModule = empty;
let PAGES: Record<string, LazyModule> = Object.fromEntries(VIEW_KEYS.map((k) => [k, empty]));

/** Takes the areas' pages (by view key) and the home page, before the first render. */
export function registerPages(built: Partial<Record<string, LazyModule>>, homePage: LazyModule): void {
  home = homePage;
  PAGES = Object.fromEntries(VIEW_KEYS.map((k) => [k, built[k] ?? empty]));
}

/** Starts fetching the page of `view` ahead of its first render. */
export function preloadPage(view: string): void {
  entryFor(view)
    .load()
    .catch(() => {});
}

function entryFor(view: string): LazyModule {
  return PAGES[view] ?? home;
}

/** The page of `view` for a boundary that may suspend; the home page renders at once once loaded. */
export function pageFor(view: string): ComponentType {
  const e = entryFor(view);
  return e === home && home.loaded ? home.loaded : e.Lazy;
}

/** The page of `view` without suspending: nothing while its chunk loads, then the page. */
export function usePage(view: string): ComponentType | null {
  return useLoaded(entryFor(view));
}
