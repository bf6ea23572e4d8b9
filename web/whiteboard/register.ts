// What the whiteboard lends the shell at start: the board's read, started as a board's page opens
// (from the list, a link or a card), beside the page's chunk instead of after it.
import { registerPageReads } from "@/shell/pages";
import { useMainStore } from "@/store/main";

export function registerWhiteboard(): void {
  registerPageReads("canvas-board", (qc) => {
    const id = useMainStore.getState().activeCanvasId;
    if (id) void import("./api").then((m) => qc.prefetchQuery(m.boardRead(id)));
  });
}
