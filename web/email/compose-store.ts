// The open compose windows, application-wide and apart from the main store: a window outlives the
// list or thread it was opened from, and several may be open at once.
import { create } from "zustand";
import type { ComposeSeed } from "./types";

export interface ComposeWindowEntry {
  id: string;
  seed: ComposeSeed;
  minimized: boolean;
}

interface ComposeState {
  windows: ComposeWindowEntry[];
  open(seed: ComposeSeed): string;
  close(id: string): void;
  minimize(id: string, flag: boolean): void;
  /** Remembers the draft a window saved, so the window reopens it after the view was left. */
  remember(id: string, draftId: string): void;
}

const suffix = () => Array.from({ length: 4 }, () => Math.floor(Math.random() * 36).toString(36)).join("");

export const useComposeStore = create<ComposeState>()((set) => ({
  windows: [],
  open(seed) {
    const id = `c-${Date.now()}-${suffix()}`;
    set((s) => ({ windows: [...s.windows, { id, seed, minimized: false }] }));
    return id;
  },
  close: (id) => set((s) => ({ windows: s.windows.filter((w) => w.id !== id) })),
  minimize: (id, flag) => set((s) => ({ windows: s.windows.map((w) => (w.id === id ? { ...w, minimized: flag } : w)) })),
  remember: (id, draftId) => set((s) => ({ windows: s.windows.map((w) => (w.id === id ? { ...w, seed: { ...w.seed, draftId } } : w)) })),
}));
