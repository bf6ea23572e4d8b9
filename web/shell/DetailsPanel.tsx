import { Info } from "lucide-react";
import { useMainStore } from "@/store/main";
import { EmptyState } from "@/ui/misc";

/** Right-hand panel; areas that have details fill it, every other view shows the empty state. */
export function DetailsPanel() {
  const width = useMainStore((s) => s.rightPanelWidth);
  const setWidth = useMainStore((s) => s.setRightPanelWidth);
  const startResize = (e: React.PointerEvent) => {
    e.preventDefault();
    const move = (ev: PointerEvent) => setWidth(window.innerWidth - ev.clientX);
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };
  return (
    <aside className="relative flex h-full shrink-0 flex-col border-l border-border bg-surface" style={{ width }}>
      <div role="separator" aria-orientation="vertical" onPointerDown={startResize} className="absolute left-0 top-0 h-full w-1 cursor-col-resize" />
      <h2 className="p-3 text-sm font-semibold">Details</h2>
      <EmptyState icon={<Info size={24} />} title="No details" description="Open a channel, conversation, project, or meeting to see context here." />
    </aside>
  );
}
