// A run's output as lines of styled spans. Only the visible lines are drawn, so long logs stay
// smooth; the view follows the end while the reader is within 24 px of it.
import { useVirtualizer } from "@tanstack/react-virtual";
import { useLayoutEffect, useRef } from "react";
import { cssOf, type Line } from "./ansi";

const ROW = 18;
const FOLLOW_PX = 24;

export function OutputView({ lines, label }: { lines: Line[]; label: string }) {
  const scroller = useRef<HTMLDivElement>(null);
  const follow = useRef(true);
  const lastTop = useRef(0);
  const v = useVirtualizer({ count: lines.length, getScrollElement: () => scroller.current, estimateSize: () => ROW, overscan: 20 });

  // The whole height is known from the row size: the end is the bottom of the scroller.
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!follow.current || !el || !lines.length) return;
    el.scrollTop = el.scrollHeight;
    lastTop.current = el.scrollTop;
    // The display hands back the same growing array while every line is finished: its length tells.
  }, [lines, lines.length]);

  return (
    <div
      ref={scroller}
      role="log"
      aria-label={label}
      className="h-full overflow-auto bg-[#0b0f17] font-mono text-xs text-gray-200"
      onScroll={(e) => {
        const el = e.currentTarget;
        // Output that grows between our scroll to the end and its scroll event leaves the view
        // short of the end without the reader moving: only a move up stops the following.
        if (el.scrollHeight - el.scrollTop - el.clientHeight <= FOLLOW_PX) follow.current = true;
        else if (el.scrollTop < lastTop.current) follow.current = false;
        lastTop.current = el.scrollTop;
      }}
    >
      <div className="relative w-full" style={{ height: v.getTotalSize() }}>
        {v.getVirtualItems().map((row) => (
          <div
            key={row.key}
            data-line={row.index}
            className="absolute left-0 w-full whitespace-pre px-2"
            style={{ top: row.start, height: ROW, lineHeight: `${ROW}px` }}
          >
            {lines[row.index]!.map((r, i) => (
              <span key={i} style={cssOf(r.style)}>
                {r.text}
              </span>
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}
