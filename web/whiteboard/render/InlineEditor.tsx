// Inline text editing over an object: plain text only, saved on Escape or blur.
import { useEffect, useRef, useState } from "react";
import type { BoardObject } from "../geometry/types";
import { boardStore } from "../store/instance";

export function textOf(o: BoardObject): string {
  return String(o.type === "FRAME" ? (o.metadata?.name ?? "") : (o.metadata?.text ?? o.style?.text ?? ""));
}

/** The batch update that stores edited text where each kind keeps it. */
export function textUpdate(o: BoardObject, text: string) {
  if (o.type === "FRAME") return { id: o.id, metadata: { ...o.metadata, name: text } };
  const withStyle = o.type === "SHAPE" || o.type === "TEXT" || o.type === "DIAGRAM";
  return { id: o.id, metadata: { ...o.metadata, text }, ...(withStyle ? { style: { ...o.style, text } } : {}) };
}

export function InlineEditor({ o }: { o: BoardObject }) {
  const [value, setValue] = useState(textOf(o));
  const ref = useRef<HTMLTextAreaElement>(null);
  const done = useRef(false);
  useEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, []);
  const finish = () => {
    if (done.current) return;
    done.current = true;
    const st = boardStore.getState();
    const cur = st.objects.get(o.id);
    if (cur && value !== textOf(cur)) st.applyBatch({ update: [textUpdate(cur, value)] }, "edit text");
    st.setEditing(null);
  };
  const frame = o.type === "FRAME";
  return (
    <textarea
      ref={ref}
      data-no-board
      aria-label="Edit text"
      value={value}
      placeholder={frame ? "Frame name" : "Type something…"}
      className="absolute resize-none rounded border-2 border-[#1769e8] bg-white p-2 text-[#273248] outline-none"
      style={{ left: o.x, top: o.y, width: o.width, height: frame ? 34 : o.height, fontSize: o.style?.fontSize ?? (o.type === "TEXT" ? 16 : 13), zIndex: 5 }}
      onChange={(e) => setValue(e.target.value)}
      onBlur={finish}
      onPointerDown={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === "Escape") finish();
      }}
    />
  );
}
