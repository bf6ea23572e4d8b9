// One slide drawn at 960 × 540 and scaled: the elements in list order, with the interactive layer
// (selection, editing) supplied by the editor through `renderElement`.
import type { CSSProperties, ReactNode } from "react";
import { ImageIcon } from "lucide-react";
import { SLIDE_H, SLIDE_W, cellsOf, type Slide, type SlideElement } from "../deck/model";
import { useImageUrl, type ImageCache } from "./images";

export function boxStyle(e: SlideElement, selected: boolean, scale: number): CSSProperties {
  const line = e.type === "line";
  return {
    position: "absolute",
    left: line ? Math.min(e.x, e.x + e.w) : e.x,
    top: line ? Math.min(e.y, e.y + e.h) : e.y,
    width: Math.abs(e.w),
    height: Math.abs(e.h),
    opacity: e.opacity,
    transform: e.rot ? `rotate(${e.rot}deg)` : undefined,
    outline: selected ? `${2 / scale}px solid #3b82f6` : undefined,
    boxSizing: "border-box",
  };
}

export const fontStyle = (e: SlideElement): CSSProperties => ({
  fontFamily: e.fontFamily,
  fontSize: e.fontSize,
  fontWeight: e.bold ? 700 : 400,
  fontStyle: e.italic ? "italic" : "normal",
  color: e.color,
  lineHeight: 1.25,
});

function Arrowhead({ from, to, size, colour }: { from: [number, number]; to: [number, number]; size: number; colour: string }) {
  const a = Math.atan2(to[1] - from[1], to[0] - from[0]);
  const p = (d: number, t: number) => `${to[0] - size * Math.cos(a + t) * d},${to[1] - size * Math.sin(a + t) * d}`;
  return <polygon points={`${to[0]},${to[1]} ${p(1, 0.45)} ${p(1, -0.45)}`} fill={colour} />;
}

function LineBody({ e, scale }: { e: SlideElement; scale: number }) {
  const width = Math.max(2, 2.5 / scale);
  const ox = Math.min(0, e.w),
    oy = Math.min(0, e.h);
  const start: [number, number] = [-ox, -oy];
  const end: [number, number] = [e.w - ox, e.h - oy];
  const colour = e.stroke ?? "#374151";
  const head = Math.max(10, width * 4);
  return (
    <svg width={Math.max(1, Math.abs(e.w))} height={Math.max(1, Math.abs(e.h))} style={{ overflow: "visible", position: "absolute", inset: 0 }} aria-hidden>
      <line x1={start[0]} y1={start[1]} x2={end[0]} y2={end[1]} stroke={colour} strokeWidth={width} strokeLinecap="round" />
      {(e.arrow === "end" || e.arrow === "both") && <Arrowhead from={start} to={end} size={head} colour={colour} />}
      {(e.arrow === "start" || e.arrow === "both") && <Arrowhead from={end} to={start} size={head} colour={colour} />}
    </svg>
  );
}

function ImageBody({ e, images }: { e: SlideElement; images: ImageCache }) {
  const url = useImageUrl(images, e.fileId);
  return (
    <div style={{ width: "100%", height: "100%", background: "#f3f4f6", display: "flex", alignItems: "center", justifyContent: "center" }}>
      {url ? (
        <img src={url} alt="" draggable={false} style={{ width: "100%", height: "100%", objectFit: "contain" }} />
      ) : (
        <ImageIcon aria-label="Image" size={Math.max(16, Math.min(e.w, e.h) / 3)} color="#9ca3af" />
      )}
    </div>
  );
}

export function TableBody({ e, scale, cell }: { e: SlideElement; scale: number; cell?: (r: number, c: number, text: string) => ReactNode }) {
  const cells = cellsOf(e);
  const border = `${Math.max(1, 1.5 / scale)}px solid ${e.stroke}`;
  return (
    <table style={{ tableLayout: "fixed", width: "100%", height: "100%", borderCollapse: "collapse", ...fontStyle(e) }}>
      <tbody>
        {Array.from({ length: e.rows }, (_, r) => (
          <tr key={r} style={{ height: `${100 / e.rows}%` }}>
            {Array.from({ length: e.cols }, (_, c) => (
              <td key={c} style={{ border, verticalAlign: "top", padding: 4, overflow: "hidden", whiteSpace: "pre-wrap" }}>
                {cell ? cell(r, c, cells[r * e.cols + c]!) : cells[r * e.cols + c]}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function ElementBody({ e, scale, images }: { e: SlideElement; scale: number; images: ImageCache }) {
  switch (e.type) {
    case "text":
      return (
        <div
          style={{
            ...fontStyle(e),
            width: "100%",
            height: "100%",
            display: "flex",
            flexDirection: "column",
            justifyContent: "center",
            textAlign: e.align,
            whiteSpace: "pre-wrap",
            overflow: "hidden",
            overflowWrap: "break-word",
          }}
        >
          {e.text}
        </div>
      );
    case "rect":
      return (
        <div
          style={{
            width: "100%",
            height: "100%",
            background: e.fill,
            borderRadius: e.radius,
            border: e.stroke ? `${Math.max(1, 2 / scale)}px solid ${e.stroke}` : undefined,
            boxSizing: "border-box",
          }}
        />
      );
    case "line":
      return <LineBody e={e} scale={scale} />;
    case "image":
      return <ImageBody e={e} images={images} />;
    case "table":
      return <TableBody e={e} scale={scale} />;
  }
}

/** The slide frame: its size on screen is the slide's times the scale. */
export function SlideFrame({
  slide,
  scale,
  className,
  children,
  frameRef,
  ...rest
}: {
  slide: Slide;
  scale: number;
  className?: string;
  children: ReactNode;
  frameRef?: React.Ref<HTMLDivElement>;
} & Omit<React.HTMLAttributes<HTMLDivElement>, "children">) {
  return (
    <div
      ref={frameRef}
      className={className}
      style={{ width: SLIDE_W * scale, height: SLIDE_H * scale, position: "relative", overflow: "hidden", flexShrink: 0 }}
      {...rest}
    >
      <div
        style={{
          width: SLIDE_W,
          height: SLIDE_H,
          transform: `scale(${scale})`,
          transformOrigin: "0 0",
          background: slide.bg,
          position: "absolute",
          left: 0,
          top: 0,
        }}
      >
        {children}
      </div>
    </div>
  );
}

/** A slide drawn without interaction (thumbnails, presentation). */
export function StaticSlide({
  slide,
  scale,
  images,
  animate = false,
  className,
}: {
  slide: Slide;
  scale: number;
  images: ImageCache;
  animate?: boolean;
  className?: string;
}) {
  return (
    <SlideFrame slide={slide} scale={scale} className={className}>
      {slide.elements.map((e) => (
        <div key={e.id} style={boxStyle(e, false, scale)} className={animate && e.animation ? `slides-anim-${e.animation}` : undefined}>
          <ElementBody e={e} scale={scale} images={images} />
        </div>
      ))}
    </SlideFrame>
  );
}
