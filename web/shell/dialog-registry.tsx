// Dialogs one area offers to others (e.g. recruiting's "new job" for the recruiter home): the
// owning area registers a lazily loaded component under a name; any page may open it by name.
import { lazy, Suspense, useSyncExternalStore, type ComponentType, type LazyExoticComponent } from "react";

export interface RegisteredDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
}
type DialogComponent = LazyExoticComponent<ComponentType<RegisteredDialogProps>>;

const registry = new Map<string, DialogComponent>();
let openName: string | null = null;
const listeners = new Set<() => void>();
const notify = () => listeners.forEach((fn) => fn());

export function registerDialog(name: string, load: () => Promise<{ default: ComponentType<RegisteredDialogProps> }>): void {
  registry.set(name, lazy(load));
}
export const hasDialog = (name: string) => registry.has(name);

/** Opens a registered dialog; false when no area registered one under that name. */
export function openDialog(name: string): boolean {
  if (!registry.has(name)) return false;
  openName = name;
  notify();
  return true;
}

export function RegisteredDialogs() {
  const name = useSyncExternalStore(
    (fn) => (listeners.add(fn), () => listeners.delete(fn)),
    () => openName,
  );
  const Comp = name ? registry.get(name) : undefined;
  if (!Comp) return null;
  const close = (open: boolean) => {
    if (open) return;
    openName = null;
    notify();
  };
  return (
    <Suspense fallback={null}>
      <Comp open onOpenChange={close} />
    </Suspense>
  );
}
