// The window's one board store and its React hook.
import { useStore } from "zustand";
import { createBoardStore, type BoardState } from "./board-store";

export const boardStore = createBoardStore();
export const useBoard = <T>(select: (s: BoardState) => T): T => useStore(boardStore, select);
