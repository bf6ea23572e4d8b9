// Applies deep links. Links that arrive before the layout is up (first launch, or while signing
// in) wait, so choosing the organisation at start does not send them back to the home page.
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { resolveDeepLinks, type LinkAction } from "./deep-links";

let pending: LinkAction[] = [];
let layoutUp = false;
let onGuest: ((token: string) => void) | null = null;

export function setGuestHandler(fn: ((token: string) => void) | null): void {
  onGuest = fn;
}

function apply(a: LinkAction): void {
  const s = useMainStore.getState();
  if (a.kind === "guest") {
    if (onGuest) onGuest(a.token);
    else s.setGuestMeetingToken(a.token);
    return;
  }
  if (a.pendingEmailConnect) {
    try {
      localStorage.setItem("corvanta:pendingEmailConnect", a.pendingEmailConnect);
    } catch {
      // the connect page asks again
    }
  }
  if (a.pendingSocialConnect) s.setPendingSocialConnectToken(a.pendingSocialConnect);
  s.setActiveView(a.view, a.params);
  if (a.errorToast) toast.error(a.errorToast);
}

export function receiveLinks(links: string | string[]): void {
  for (const a of resolveDeepLinks(links)) {
    if (a.kind === "guest" || layoutUp) apply(a);
    else pending.push(a);
  }
}

/** Called by the layout when it mounts; returns the cleanup for its unmount. */
export function flushPendingLinks(): () => void {
  layoutUp = true;
  const list = pending;
  pending = [];
  for (const a of list) apply(a);
  return () => {
    layoutUp = false;
  };
}
