// A component kept in its own chunk that renders without suspending once the chunk is in. A
// suspended boundary shows its content no sooner than 300 ms after its fallback appeared, however
// fast the chunk came; loading ahead and rendering the loaded component avoids that wait.
import { lazy, useEffect, useReducer, type ComponentType, type LazyExoticComponent } from "react";

export interface LazyModule {
  /** For boundaries that may suspend (a page inside another page). */
  Lazy: LazyExoticComponent<ComponentType>;
  /** The component itself once its chunk is in. */
  loaded: ComponentType | null;
  failed: boolean;
  /** Throws the load's error to the nearest error boundary (rendered once the load failed). */
  Failed: ComponentType;
  /** Loads the chunk once; later calls share the first load. */
  load(): Promise<void>;
}

export function lazyModule(importer: () => Promise<{ default: ComponentType }>): LazyModule {
  let pending: Promise<void> | undefined;
  let error: unknown;
  const mod: LazyModule = {
    Lazy: lazy(importer),
    loaded: null,
    failed: false,
    Failed: () => {
      throw error ?? new Error("The page could not be loaded");
    },
    load: () =>
      (pending ??= importer().then(
        (m) => {
          mod.loaded = m.default;
        },
        (e) => {
          error = e;
          mod.failed = true;
          throw e;
        },
      )),
  };
  return mod;
}

/**
 * The module's component without suspending: null while its chunk loads, then the component. A
 * chunk that fails to load gives a component that throws its error, which reaches the nearest error
 * boundary at once (the lazy component would import the chunk a second time and show the suspense
 * fallback for at least 300 ms before the error).
 */
export function useLoaded(mod: LazyModule): ComponentType | null {
  const [, loaded] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (!mod.loaded && !mod.failed) mod.load().then(loaded, loaded);
  }, [mod]);
  return mod.loaded ?? (mod.failed ? mod.Failed : null);
}
