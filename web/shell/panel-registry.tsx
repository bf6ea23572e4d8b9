// Panels one area lends to others' pages (e.g. recruiting's boards inside administration): the
// owning area registers a lazily loaded component under a name; any page renders it by name with
// props, or a fallback while no area has registered one.
import { lazy, Suspense, useSyncExternalStore, type ComponentType, type LazyExoticComponent, type ReactNode } from "react";

// Props differ per panel; the name is the contract between the registering area and its users.
type PanelComponent = LazyExoticComponent<ComponentType<Record<string, unknown>>>;

const registry = new Map<string, PanelComponent>();
let version = 0;
const listeners = new Set<() => void>();

export function registerPanel<P extends object>(name: string, load: () => Promise<{ default: ComponentType<P> }>): void {
  registry.set(name, lazy(load as unknown as () => Promise<{ default: ComponentType<Record<string, unknown>> }>));
  version++;
  listeners.forEach((fn) => fn());
}
export const hasPanel = (name: string) => registry.has(name);

/** Forgets every registration; for tests. */
export function clearPanels(): void {
  registry.clear();
  version++;
  listeners.forEach((fn) => fn());
}

export function RegisteredPanel({
  name,
  props = {},
  fallback = null,
  loading = null,
}: {
  name: string;
  props?: Record<string, unknown>;
  /** Shown when no area registered the panel. */
  fallback?: ReactNode;
  /** Shown while the panel's chunk loads. */
  loading?: ReactNode;
}) {
  // Re-render when a registration arrives after the page did.
  useSyncExternalStore(
    (fn) => (listeners.add(fn), () => listeners.delete(fn)),
    () => version,
  );
  const Comp = registry.get(name);
  if (!Comp) return <>{fallback}</>;
  return (
    <Suspense fallback={loading}>
      <Comp {...props} />
    </Suspense>
  );
}
