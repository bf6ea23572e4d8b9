// The bars over the slide: one for a multi-selection and one for a single element.
import type { ReactNode } from "react";
import type * as Y from "yjs";
import {
  AlignCenterHorizontal,
  AlignCenterVertical,
  AlignEndHorizontal,
  AlignEndVertical,
  AlignStartHorizontal,
  AlignStartVertical,
  AlignHorizontalSpaceAround,
  AlignVerticalSpaceAround,
  Bold,
  Copy,
  Group,
  Italic,
  Trash2,
  Ungroup,
  AlignLeft,
  AlignCenter,
  AlignRight,
} from "lucide-react";
import { ALIGNS, type AlignKind } from "../deck/geometry";
import { FONTS, type SlideElement } from "../deck/model";
import * as ops from "../deck/ops";

const ALIGN_LABEL: Record<AlignKind, [string, ReactNode]> = {
  left: ["Align left", <AlignStartVertical key="l" size={15} />],
  centerX: ["Align centre", <AlignCenterVertical key="c" size={15} />],
  right: ["Align right", <AlignEndVertical key="r" size={15} />],
  top: ["Align top", <AlignStartHorizontal key="t" size={15} />],
  middleY: ["Align middle", <AlignCenterHorizontal key="m" size={15} />],
  bottom: ["Align bottom", <AlignEndHorizontal key="b" size={15} />],
};

export function Tool({
  label,
  onClick,
  disabled,
  pressed,
  children,
}: {
  label: string;
  onClick(): void;
  disabled?: boolean;
  pressed?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      aria-pressed={pressed}
      disabled={disabled}
      onClick={onClick}
      className={`inline-flex h-8 min-w-8 items-center justify-center gap-1 rounded-md px-1.5 text-xs hover:bg-surface-elevated disabled:pointer-events-none disabled:opacity-40 ${pressed ? "bg-surface-elevated text-primary" : ""}`}
    >
      {children}
    </button>
  );
}

function AlignButtons({ doc, index, ids }: { doc: Y.Doc; index: number; ids: string[] }) {
  return (
    <>
      {ALIGNS.map((k) => (
        <Tool key={k} label={ALIGN_LABEL[k][0]} onClick={() => ops.align(doc, index, ids, k)}>
          {ALIGN_LABEL[k][1]}
        </Tool>
      ))}
    </>
  );
}

const BAR = "flex h-10 w-max flex-nowrap items-center gap-1 whitespace-nowrap px-2 text-xs";

export function MultiBar({ doc, index, ids, onSelect }: { doc: Y.Doc; index: number; ids: string[]; onSelect(ids: string[]): void }) {
  const three = ids.length >= 3;
  return (
    <div role="toolbar" aria-label="Selection" className={BAR}>
      <span className="px-1 font-medium">{ids.length} selected</span>
      <AlignButtons doc={doc} index={index} ids={ids} />
      <Tool label="Distribute horizontally" disabled={!three} onClick={() => ops.distribute(doc, index, ids, "horizontal")}>
        <AlignHorizontalSpaceAround size={15} />
      </Tool>
      <Tool label="Distribute vertically" disabled={!three} onClick={() => ops.distribute(doc, index, ids, "vertical")}>
        <AlignVerticalSpaceAround size={15} />
      </Tool>
      <Tool label="Group" onClick={() => ops.group(doc, index, ids)}>
        <Group size={15} />
      </Tool>
      <Tool label="Ungroup" onClick={() => ops.ungroup(doc, index, ids)}>
        <Ungroup size={15} />
      </Tool>
      <Tool label="Duplicate" onClick={() => onSelect(ops.duplicateElements(doc, index, ids))}>
        <Copy size={15} />
      </Tool>
      <Tool
        label="Delete"
        onClick={() => {
          ops.deleteElements(doc, index, ids);
          onSelect([]);
        }}
      >
        <Trash2 size={15} />
      </Tool>
    </div>
  );
}

function Num({
  label,
  value,
  min,
  max,
  step = 1,
  onChange,
}: {
  label: string;
  value: number;
  min?: number;
  max?: number;
  step?: number;
  onChange(v: number): void;
}) {
  return (
    <label className="flex items-center gap-1">
      <span className="text-text-muted">{label}</span>
      <input
        type="number"
        aria-label={label}
        value={Number.isFinite(value) ? value : 0}
        min={min}
        max={max}
        step={step}
        onChange={(e) => e.target.value !== "" && Number.isFinite(e.target.valueAsNumber) && onChange(e.target.valueAsNumber)}
        className="h-7 w-16 rounded border border-border bg-background px-1"
      />
    </label>
  );
}
function Colour({ label, value, onChange }: { label: string; value: string; onChange(v: string): void }) {
  return (
    <label className="flex items-center gap-1">
      <span className="text-text-muted">{label}</span>
      <input
        type="color"
        aria-label={label}
        value={/^#[0-9a-f]{6}$/i.test(value) ? value : "#000000"}
        onChange={(e) => onChange(e.target.value)}
        className="h-7 w-8 rounded border border-border bg-background"
      />
    </label>
  );
}
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, Math.round(v)));

export function ElementBar({ doc, index, el, onSelect }: { doc: Y.Doc; index: number; el: SlideElement; onSelect(ids: string[]): void }) {
  const patch = (f: Parameters<typeof ops.patchElement>[3]) => ops.patchElement(doc, index, el.id, f);
  const typeFields =
    el.type === "text" ? (
      <>
        <select
          aria-label="Font"
          value={el.fontFamily}
          onChange={(e) => patch({ fontFamily: e.target.value })}
          className="h-7 rounded border border-border bg-background px-1"
        >
          {FONTS.map((f) => (
            <option key={f} value={f}>
              {f}
            </option>
          ))}
        </select>
        <Num label="Size" value={el.fontSize} min={8} max={144} onChange={(v) => patch({ fontSize: clamp(v, 8, 144) })} />
        <Colour label="Text" value={el.color} onChange={(v) => patch({ color: v })} />
        <Tool label="Bold" pressed={el.bold} onClick={() => patch({ bold: !el.bold })}>
          <Bold size={15} />
        </Tool>
        <Tool label="Italic" pressed={el.italic} onClick={() => patch({ italic: !el.italic })}>
          <Italic size={15} />
        </Tool>
        <Tool label="Align text left" pressed={el.align === "left"} onClick={() => patch({ align: "left" })}>
          <AlignLeft size={15} />
        </Tool>
        <Tool label="Centre text" pressed={el.align === "center"} onClick={() => patch({ align: "center" })}>
          <AlignCenter size={15} />
        </Tool>
        <Tool label="Align text right" pressed={el.align === "right"} onClick={() => patch({ align: "right" })}>
          <AlignRight size={15} />
        </Tool>
      </>
    ) : el.type === "rect" ? (
      <>
        <Colour label="Fill" value={el.fill} onChange={(v) => patch({ fill: v })} />
        <Colour label="Border" value={el.stroke ?? "#000000"} onChange={(v) => patch({ stroke: v })} />
        <Num label="Corners" value={el.radius} min={0} max={48} onChange={(v) => patch({ radius: clamp(v, 0, 48) })} />
      </>
    ) : el.type === "table" ? (
      <>
        <Num label="Rows" value={el.rows} min={1} max={12} onChange={(v) => ops.setTableSize(doc, index, el.id, v, el.cols)} />
        <Num label="Cols" value={el.cols} min={1} max={8} onChange={(v) => ops.setTableSize(doc, index, el.id, el.rows, v)} />
        <Num label="Size" value={el.fontSize} min={8} max={72} onChange={(v) => patch({ fontSize: clamp(v, 8, 72) })} />
        <Colour label="Text" value={el.color} onChange={(v) => patch({ color: v })} />
        <Colour label="Border" value={el.stroke ?? "#d1d5db"} onChange={(v) => patch({ stroke: v })} />
        <Tool label="Bold" pressed={el.bold} onClick={() => patch({ bold: !el.bold })}>
          <Bold size={15} />
        </Tool>
        <span className="text-text-muted">Double-click a cell to edit.</span>
      </>
    ) : el.type === "image" ? (
      <span className="text-text-muted">Drag the handle to resize this image.</span>
    ) : null;
  return (
    <div role="toolbar" aria-label="Element" className={BAR}>
      <span className="px-1 font-medium">Design</span>
      <Num label="X" value={Math.round(el.x)} onChange={(v) => patch({ x: Math.round(v) })} />
      <Num label="Y" value={Math.round(el.y)} onChange={(v) => patch({ y: Math.round(v) })} />
      <Num label="W" value={Math.round(el.w)} onChange={(v) => patch({ w: Math.round(v) })} />
      <Num label="H" value={Math.round(el.h)} onChange={(v) => patch({ h: Math.round(v) })} />
      <Num label="Rot" value={el.rot ?? 0} min={-360} max={360} onChange={(v) => ops.setRotation(doc, index, el.id, v)} />
      <Num label="Opacity" value={el.opacity} min={0} max={1} step={0.05} onChange={(v) => patch({ opacity: Math.min(1, Math.max(0, v)) })} />
      <select
        aria-label="Entrance animation"
        value={el.animation ?? "none"}
        onChange={(e) => ops.setAnimation(doc, index, el.id, e.target.value)}
        className="h-7 rounded border border-border bg-background px-1"
      >
        <option value="none">No animation</option>
        <option value="fade">Fade</option>
        <option value="fly-in">Fly in</option>
        <option value="zoom">Zoom</option>
      </select>
      <Tool label="Bring to front" onClick={() => ops.orderElement(doc, index, el.id, "front")}>
        Front
      </Tool>
      <Tool label="Bring forward" onClick={() => ops.orderElement(doc, index, el.id, "forward")}>
        Forward
      </Tool>
      <Tool label="Send backward" onClick={() => ops.orderElement(doc, index, el.id, "backward")}>
        Backward
      </Tool>
      <Tool label="Send to back" onClick={() => ops.orderElement(doc, index, el.id, "back")}>
        Back
      </Tool>
      <AlignButtons doc={doc} index={index} ids={[el.id]} />
      <Tool
        label="Duplicate element"
        onClick={() => {
          const id = ops.duplicateElement(doc, index, el.id);
          if (id) onSelect([id]);
        }}
      >
        <Copy size={15} />
      </Tool>
      {typeFields}
    </div>
  );
}
