// What the whiteboard lends the shell at start: the board's read, started as a board's page is
// entered (from the list, a link or a card), beside the page's chunk instead of after it.
import { registerViewReads } from "@/shell/view-reads";
import { useMainStore } from "@/store/main";

export function registerWhiteboard(): void {
  registerViewReads("canvas-board", ({ client }) => {
    const id = useMainStore.getState().activeCanvasId;
    if (id) void import("./api").then((m) => client.prefetchQuery(m.boardRead(id)));
  });
}
