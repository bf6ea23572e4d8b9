// Message toasts: short texts at the bottom right. A toast of the same kind and text is never
// shown twice at once; the throttled error form shows a given text at most once per 30 s.
import { create } from "zustand";
import { friendlyAuthMessage, DEFAULT_FALLBACK } from "@/api/errors";

export type ToastKind = "error" | "success" | "info";

export interface Toast {
  id: string;
  kind: ToastKind;
  message: string;
  leaving?: boolean;
}

export const TOAST_LIFETIME: Record<ToastKind, number> = { error: 6000, success: 4000, info: 5000 };
export const TOAST_FADE_MS = 300;
const THROTTLE_MS = 30_000;

interface ToastState {
  toasts: Toast[];
  push(kind: ToastKind, message: string): void;
  dismiss(id: string): void;
}

let seq = 0;
const timers = new Map<string, ReturnType<typeof setTimeout>>();

export const useToastStore = create<ToastState>()((set, get) => ({
  toasts: [],
  push(kind, message) {
    if (get().toasts.some((t) => t.kind === kind && t.message === message && !t.leaving)) return;
    const id = `toast-${++seq}`;
    set((s) => ({ toasts: [...s.toasts, { id, kind, message }] }));
    timers.set(
      id,
      setTimeout(() => get().dismiss(id), TOAST_LIFETIME[kind]),
    );
  },
  dismiss(id) {
    const t = get().toasts.find((x) => x.id === id);
    if (!t || t.leaving) return;
    clearTimeout(timers.get(id));
    set((s) => ({ toasts: s.toasts.map((x) => (x.id === id ? { ...x, leaving: true } : x)) }));
    timers.set(
      id,
      setTimeout(() => {
        timers.delete(id);
        set((s) => ({ toasts: s.toasts.filter((x) => x.id !== id) }));
      }, TOAST_FADE_MS),
    );
  },
}));

export const toast = {
  error: (message: string) => useToastStore.getState().push("error", message),
  success: (message: string) => useToastStore.getState().push("success", message),
  info: (message: string) => useToastStore.getState().push("info", message),
};

/** The error toast of a thrown value, worded. */
export function errorToast(e: unknown, fallback = DEFAULT_FALLBACK): void {
  toast.error(friendlyAuthMessage(e, fallback));
}

const lastShown = new Map<string, number>();
/** Same as errorToast, at most once per 30 s for the same text. */
export function throttledErrorToast(e: unknown, fallback = DEFAULT_FALLBACK, now = Date.now()): void {
  const text = friendlyAuthMessage(e, fallback);
  const key = "error|" + text;
  const last = lastShown.get(key);
  if (last !== undefined && now - last < THROTTLE_MS) return;
  lastShown.set(key, now);
  toast.error(text);
}
