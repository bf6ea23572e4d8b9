// A draft another screen made for the composer to continue (ideas' "Create Draft").
import { create } from "zustand";
import type { Post } from "./api";

export const useComposeHandoff = create<{ post: Post | null; set(p: Post | null): void }>()((set) => ({ post: null, set: (post) => set({ post }) }));
