// One box on the board, positioned in world units inside the world layer. Board text is other
// users' input: it is rendered as text only.
import { memo, type CSSProperties } from "react";
import { fetchFileBlob, fetchPreviewBlob, firstBlob } from "@/files/api";
import { useBlobUrl } from "@/files/object-url";
import { BOX_SHAPES, SHAPE_PATHS } from "../geometry/shapes";
import type { BoardObject } from "../geometry/types";

export const STICKY_COLORS: Record<string, [string, string, string]> = {
  yellow: ["#fff4a6", "#f2df75", "#273248"],
  pink: ["#ffc5e4", "#f0a8d0", "#3d2440"],
  blue: ["#bce4f7", "#a3d6ed", "#173748"],
  green: ["#c5f1bd", "#a7dfa0", "#1d3d1f"],
  purple: ["#ddc4fa", "#c9a7ed", "#32204e"],
  orange: ["#ffd9ad", "#f0bd83", "#4a2c10"],
};
const FONTS: Record<string, string> = { Serif: "Georgia, 'Times New Roman', serif", Mono: "'JetBrains Mono', 'SF Mono', monospace" };
const CARD_LABEL: Record<string, string> = {
  TASK: "Task",
  PROJECT: "Project",
  MEETING: "Meeting",
  PERSON: "Person",
  FILE: "File",
  DOCUMENT: "Document",
  CODE: "Code",
  LINK: "Link",
  VIDEO: "Video",
  PDF: "PDF",
  COMMENT: "Comment",
};

function textStyle(o: BoardObject, size: number, weight: number | string, color: string, centred: boolean): CSSProperties {
  const st = o.style ?? {};
  return {
    fontSize: st.fontSize ?? size,
    fontWeight: st.fontWeight ?? weight,
    color: st.color ?? color,
    fontFamily: FONTS[st.fontFamily as string] ?? undefined,
    fontStyle: st.fontStyle ?? undefined,
    textDecoration: [st.underline && "underline", st.strikethrough && "line-through"].filter(Boolean).join(" ") || undefined,
    textAlign: st.textAlign ?? (centred ? "center" : "left"),
    justifyContent: ({ top: "flex-start", middle: "center", bottom: "flex-end" } as Record<string, string>)[st.textVAlign ?? (centred ? "middle" : "top")],
    lineHeight: 1.3,
  };
}

function Label({ o, text, style, placeholder }: { o: BoardObject; text: string; style: CSSProperties; placeholder?: string }) {
  return (
    <div className="wb-text flex h-full w-full flex-col overflow-hidden whitespace-pre-wrap break-words p-2" style={style} data-text-for={o.id}>
      {text || (placeholder ? <span className="opacity-40">{placeholder}</span> : null)}
    </div>
  );
}

function cardLines(o: BoardObject): [string, string] {
  const m = o.metadata ?? {};
  switch (o.type) {
    case "TASK":
      return [m.title || m.text || "Untitled task", [m.priority && `${m.priority} priority`, m.dueDate && `Due ${m.dueDate}`].filter(Boolean).join(" · ")];
    case "PROJECT":
      return [m.projectName || m.title || "Project", m.projectStatus ?? ""];
    case "MEETING":
      return [m.title || "Meeting", "Opens in Meetings"];
    case "PERSON":
      return [m.name || "Team member", typeof m.role === "string" ? m.role : ""];
    case "FILE":
      return [m.fileName || "Attachment", m.mimeType ?? ""];
    case "LINK":
      return [m.title || m.linkUrl || "Link", m.linkUrl ?? ""];
    case "CODE":
      return [m.title || "Code", m.projectName ?? ""];
    default:
      return [m.title || m.name || CARD_LABEL[o.type] || o.type.toLowerCase(), ""];
  }
}

/** Only blob: images may load under the page's policy; any other address shows the icon. */
export const drawableSrc = (src: unknown): string | null => (typeof src === "string" && src.startsWith("blob:") ? src : null);

function BoardImage({ o }: { o: BoardObject }) {
  const m = o.metadata ?? {};
  const fileId = typeof m.fileId === "string" ? m.fileId : null;
  const blob = useBlobUrl(fileId, (s) => firstBlob([(x) => fetchPreviewBlob(fileId!, "preview", x), (x) => fetchFileBlob(fileId!, x)], s));
  const url = blob.url ?? drawableSrc(m.src);
  return url ? (
    <img src={url} alt={m.fileName ?? "Image"} className="h-full w-full object-contain" draggable={false} />
  ) : (
    <div className="grid h-full w-full place-items-center rounded border border-border bg-surface text-xs text-text-muted">🖼 {m.fileName || "Image"}</div>
  );
}

function Body({ o }: { o: BoardObject }) {
  const st = o.style ?? {};
  const m = o.metadata ?? {};
  switch (o.type) {
    case "STICKY": {
      const [bg, , fg] = STICKY_COLORS[st.stickyColor as string] ?? (st.fill ? [st.fill, st.fill, "#273248"] : STICKY_COLORS.yellow!);
      const votes = Object.values((m.votes ?? {}) as Record<string, number>).reduce((a, b) => a + (Number(b) || 0), 0);
      return (
        <div className="flex h-full w-full flex-col rounded-sm shadow-md" style={{ background: bg, color: fg }}>
          {m.stickyType && m.stickyType !== "IDEA" && <span className="px-2 pt-1 text-[10px] font-semibold uppercase opacity-70">{m.stickyType}</span>}
          <div className="min-h-0 flex-1">
            <Label o={o} text={m.text ?? ""} style={textStyle(o, 12, 500, fg, false)} />
          </div>
          {(votes > 0 || m.tag) && (
            <div className="flex items-center gap-1 px-2 pb-1 text-[10px]">
              {votes > 0 && <span>{votes} votes</span>}
              {m.tag && (
                <span className="rounded px-1" style={{ background: m.tagColor ?? "#f7b4c0", color: "#4a2430" }}>
                  {m.tag}
                </span>
              )}
            </div>
          )}
        </div>
      );
    }
    case "TEXT":
      return <Label o={o} text={m.text ?? st.text ?? ""} style={textStyle(o, 16, "normal", "var(--text)", false)} />;
    case "SHAPE":
    case "DIAGRAM":
    case "ARROW": {
      const kind = st.shape ?? "rectangle";
      const fill = st.fill ?? "#eef4ff";
      const stroke = st.stroke ?? "#1769e8";
      const sw = st.strokeWidth ?? 1.5;
      const label = <Label o={o} text={m.text ?? st.text ?? ""} style={textStyle(o, 13, 500, "#273248", true)} />;
      if (BOX_SHAPES.has(kind)) {
        const radius = kind === "ellipse" ? "50%" : (st.cornerRadius ?? (kind === "rounded" ? 12 : 2));
        return (
          <div
            className={`h-full w-full ${st.shadow ? "shadow-md" : ""}`}
            style={{ background: fill, border: `${sw}px ${st.dashed ? "dashed" : "solid"} ${stroke}`, borderRadius: radius }}
          >
            {label}
          </div>
        );
      }
      return (
        <div className="relative h-full w-full">
          <svg className="absolute inset-0 h-full w-full overflow-visible" viewBox="0 0 100 100" preserveAspectRatio="none" aria-hidden>
            <path
              d={SHAPE_PATHS[kind] ?? SHAPE_PATHS.rectangle}
              fill={fill}
              stroke={stroke}
              strokeWidth={sw}
              vectorEffect="non-scaling-stroke"
              strokeDasharray={st.dashed ? "6 4" : undefined}
            />
          </svg>
          <div className="absolute inset-0">{label}</div>
        </div>
      );
    }
    case "FRAME":
      return (
        <div className="flex h-full w-full flex-col rounded-md" style={{ border: `1.5px solid ${st.stroke ?? "#d9e2ee"}`, background: "transparent" }}>
          <div className="h-[34px] shrink-0 truncate rounded-t-md px-2 py-1.5 text-sm font-medium text-[#273248]" style={{ background: st.fill ?? "#f4f8ff" }}>
            {m.name || <span className="opacity-40">Frame name</span>}
          </div>
        </div>
      );
    case "MINDMAP": {
      const root = m.role !== "child";
      return (
        <div className="h-full w-full rounded-xl" style={{ background: root ? "#1769e8" : "#eef4ff", border: `1.5px solid ${root ? "#1769e8" : "#c8d9f6"}` }}>
          <Label o={o} text={m.text ?? ""} style={textStyle(o, root ? 15 : 12, 500, root ? "#ffffff" : "#273248", true)} />
        </div>
      );
    }
    case "TABLE": {
      const rows: string[][] = Array.isArray(m.rows) ? m.rows : [];
      return (
        <table className="h-full w-full border-collapse bg-white text-xs text-[#273248]">
          <tbody>
            {rows.map((r, i) => (
              <tr key={i} className={i === 0 ? "bg-[#eef4ff] font-semibold" : ""}>
                {r.map((c, j) => (
                  <td key={j} className="h-6 border border-[#d9e2ee] px-1">
                    {String(c ?? "")}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      );
    }
    case "IMAGE":
      return <BoardImage o={o} />;
    case "CHART": {
      const values: number[] = Array.isArray(m.values) && m.values.length ? m.values.map(Number) : [40, 70, 45, 90, 60];
      const max = Math.max(1, ...values);
      return (
        <div className="flex h-full w-full flex-col rounded border border-border bg-white p-2 text-xs text-[#273248]">
          <span className="font-medium">{m.title || "Chart"}</span>
          <div className="flex min-h-0 flex-1 items-end gap-1">
            {values.map((v, i) => (
              <div key={i} className="flex-1 bg-[#1769e8]" style={{ height: `${(v / max) * 100}%` }} />
            ))}
          </div>
        </div>
      );
    }
    default: {
      if (CARD_LABEL[o.type]) {
        const [title, sub] = cardLines(o);
        return (
          <div className="flex h-full w-full flex-col gap-1 rounded-lg border border-border bg-white p-3 text-[#273248] shadow-sm">
            <span className="text-[10px] font-semibold uppercase text-[#68758a]">{CARD_LABEL[o.type]}</span>
            <span className="truncate text-sm font-medium">{title}</span>
            {sub && <span className="truncate text-xs text-[#68758a]">{sub}</span>}
            {m.status && <span className="mt-auto self-start rounded bg-[#eef4ff] px-1.5 text-[10px]">{m.status}</span>}
          </div>
        );
      }
      return <div className="grid h-full w-full place-items-center rounded border border-border bg-white text-xs text-[#68758a]">{o.type.toLowerCase()}</div>;
    }
  }
}

export const ObjectBox = memo(function ObjectBox({ o, editing }: { o: BoardObject; editing: boolean }) {
  const style: CSSProperties = {
    left: o.x,
    top: o.y,
    width: o.width,
    height: o.height,
    zIndex: 1,
    transform: o.rotation ? `rotate(${o.rotation}deg)` : undefined,
    opacity: o.style?.opacity ?? undefined,
    visibility: editing ? "hidden" : undefined,
  };
  return (
    <div
      className="wb-object absolute select-none"
      style={style}
      data-object-id={o.id}
      data-type={o.type}
      aria-label={`${o.type.toLowerCase()} ${o.metadata?.text ?? o.metadata?.name ?? o.metadata?.title ?? ""}`.trim()}
    >
      <Body o={o} />
    </div>
  );
});
