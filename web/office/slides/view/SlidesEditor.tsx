// The slides editor: top bar, thumbnails, the slide with its bars, speaker notes, the AI panel and
// presenting, all on the collaboration session's shared document.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import {
  ArrowDown,
  ArrowUp,
  ChevronLeft,
  ChevronRight,
  Copy,
  Download,
  FileDown,
  Image as ImageIcon,
  Minus,
  Play,
  Plus,
  Redo2,
  Slash,
  Sparkles,
  Square,
  Table,
  Trash2,
  Type,
  Undo2,
  Upload,
  X,
} from "lucide-react";
import { aiAllowed, type AiFeature } from "@/api/permissions";
import { uploadFile } from "@/desktop/upload";
import { useHasPermission, useMemberContext } from "@/shell/member-context";
import { errorToast, toast } from "@/store/toasts";
import type { CollabSession } from "../../collab/session";
import { uploadRefusal } from "../../rules";
import { drawnScale, stepZoom } from "../deck/geometry";
import { LAYOUTS, NEW_ELEMENT, THEMES, type LayoutKey, type ThemeKey } from "../deck/layouts";
import { slideList, type ElementFields } from "../deck/model";
import * as ops from "../deck/ops";
import { aiSource } from "./ai";
import { AiPanel } from "./AiPanel";
import { ElementBar, MultiBar, Tool } from "./Bars";
import { ImageCache } from "./images";
import { Presentation } from "./Presentation";
import { printDeck } from "./print";
import { Stage, type Editing } from "./Stage";
import { Thumbnails } from "./Thumbnails";
import { peersOn, slideKey, useDeck } from "./useDeck";
import "./slides.css";

/** Package import and export, supplied by the conversions module. */
export interface SlidesConversions {
  importFile(file: File, replaceAll: (slides: ops.SlideData[]) => void): Promise<void>;
  exportAs(slides: ops.SlideData[]): Promise<void>;
}

export interface SlidesEditorProps {
  session: CollabSession;
  readOnly?: boolean;
  title?: string;
  ai?: boolean;
  conversions?: SlidesConversions;
}

const WORKSPACE_AI = "workspaceAi" as AiFeature;
type Clip = { kind: "elements"; els: ElementFields[] } | { kind: "slide"; slide: ops.SlideData };
const PPTX = ".pptx,application/vnd.openxmlformats-officedocument.presentationml.presentation";

const typing = (t: EventTarget | null) => {
  const el = t as HTMLElement | null;
  return !!el && (el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.tagName === "SELECT" || el.isContentEditable);
};

export function SlidesEditor({ session, readOnly = false, title = "presentation", ai, conversions }: SlidesEditorProps) {
  const member = useMemberContext()?.member;
  const aiRight = useHasPermission("office.ai.use") && aiAllowed(member, WORKSPACE_AI);
  const showAi = ai ?? aiRight;
  const canWrite = !readOnly && session.canWrite;
  const { doc, slides, saveText, connected, peers, undo, undoState } = useDeck(session);
  const images = useMemo(() => new ImageCache(), []);
  useEffect(() => () => images.dispose(), [images]);

  const [cur, setCur] = useState(0);
  const [selected, setSelected] = useState<string[]>([]);
  const [editing, setEditing] = useState<Editing | null>(null);
  const [cellEditing, setCellEditing] = useState<string | null>(null);
  const [zoom, setZoom] = useState(100);
  const [presenting, setPresenting] = useState(false);
  const [theme, setTheme] = useState<ThemeKey>("light");
  const [aiOpen, setAiOpen] = useState(false);
  const clip = useRef<Clip | null>(null);
  const imageInput = useRef<HTMLInputElement>(null);
  const importInput = useRef<HTMLInputElement>(null);

  const index = Math.min(cur, Math.max(0, slides.length - 1));
  const slide = slides[index];
  const els = slide?.elements ?? [];
  const sel = selected.filter((id) => els.some((e) => e.id === id));
  const one = sel.length === 1 ? els.find((e) => e.id === sel[0]) : undefined;

  // Changing slide clears the selection and ends editing.
  const go = useCallback((i: number) => {
    setCur(i);
    setSelected([]);
    setEditing(null);
    setCellEditing(null);
  }, []);

  // This viewer's slide for the others.
  useEffect(() => {
    session.awareness.setLocalStateField("slide", slideKey(slide, index));
  }, [session, slide?.id, index]); // eslint-disable-line react-hooks/exhaustive-deps

  // The slide area's size for the fit rule.
  const area = useRef<HTMLDivElement>(null);
  const [areaSize, setAreaSize] = useState({ w: 960, h: 540 });
  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    // Less the padding round the slide, with room for rounding so no scroll bar shows at 100 %.
    const measure = () => setAreaSize({ w: Math.max(0, el.clientWidth - 40), h: Math.max(0, el.clientHeight - 40) });
    measure();
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, [slides.length > 0]); // eslint-disable-line react-hooks/exhaustive-deps
  const scale = drawnScale(areaSize.w, areaSize.h, zoom);

  const addElement = (f: ElementFields) => {
    const [id] = ops.addElements(doc, index, [f]);
    if (!id) return;
    go(index);
    setSelected([id]);
    if (f.type === "text") setEditing({ id, text: String(f.text ?? "") });
    if (f.type === "table") setCellEditing(id);
  };
  const addImage = async (file: File) => {
    const refusal = uploadRefusal(file);
    if (refusal) return void toast.error(refusal);
    try {
      const rec = await uploadFile(file, { resourceType: "office_doc", resourceId: session.documentId });
      const [id] = ops.addElements(doc, index, [NEW_ELEMENT.image(rec.id)]);
      if (id) setSelected([id]);
      toast.success("Image added");
    } catch (e) {
      errorToast(e);
    }
  };
  const exportPdf = () => printDeck(slides, title, (id) => images.get(id)).catch(errorToast);
  const deckData = () => slideList(doc).toArray().map(ops.slideData);
  const replaceAll = (data: ops.SlideData[]) => {
    ops.replaceAll(doc, data);
    go(0);
  };
  const removeSelected = () => {
    ops.deleteElements(doc, index, sel);
    setSelected([]);
  };
  const copy = () => {
    const s = slideList(doc).get(index);
    if (!s) return;
    if (sel.length) {
      const raw = ops.slideData(s).elements ?? [];
      clip.current = { kind: "elements", els: raw.filter((e) => sel.includes(String(e.id))) };
    } else clip.current = { kind: "slide", slide: ops.slideData(s) };
  };
  const paste = () => {
    const c = clip.current;
    if (!c || !canWrite) return;
    if (c.kind === "elements") setSelected(ops.pasteElements(doc, index, c.els, 20));
    else go(ops.pasteSlide(doc, index, c.slide));
  };

  // Keyboard, ignored while typing or editing in place; presenting has its own keys.
  const keys = useRef<(e: KeyboardEvent) => void>(() => {});
  keys.current = (e) => {
    if (presenting || editing || cellEditing || typing(e.target)) return;
    const mod = e.ctrlKey || e.metaKey;
    const k = e.key.toLowerCase();
    const handled = () => e.preventDefault();
    if (e.key === "F5") {
      handled();
      if (slides.length) setPresenting(true);
    } else if (e.key === "Escape") setSelected([]);
    else if (mod && k === "z") {
      handled();
      if (e.shiftKey) undo?.redo();
      else undo?.undo();
    } else if (mod && k === "m") {
      handled();
      if (canWrite) go(ops.addSlide(doc, index));
    } else if (mod && k === "d") {
      handled();
      if (canWrite && slide) go(ops.duplicateSlide(doc, index));
    } else if (mod && k === "c") copy();
    else if (mod && k === "x") {
      if (!canWrite || !sel.length) return;
      copy();
      removeSelected();
    } else if (mod && k === "v") {
      handled();
      paste();
    } else if ((e.key === "Delete" || e.key === "Backspace") && sel.length && canWrite) {
      handled();
      removeSelected();
    } else if (e.key.startsWith("Arrow") && sel.length && canWrite) {
      handled();
      const step = e.shiftKey ? 10 : 1;
      const [dx, dy] = e.key === "ArrowLeft" ? [-step, 0] : e.key === "ArrowRight" ? [step, 0] : e.key === "ArrowUp" ? [0, -step] : [0, step];
      ops.patchElements(doc, index, new Map(els.filter((x) => sel.includes(x.id)).map((x) => [x.id, { x: x.x + dx, y: x.y + dy }])));
    } else if (!sel.length && (e.key === "ArrowRight" || e.key === "PageDown")) {
      handled();
      go(Math.min(slides.length - 1, index + 1));
    } else if (!sel.length && (e.key === "ArrowLeft" || e.key === "PageUp")) {
      handled();
      go(Math.max(0, index - 1));
    }
  };
  useEffect(() => {
    const on = (e: KeyboardEvent) => keys.current(e);
    window.addEventListener("keydown", on);
    return () => window.removeEventListener("keydown", on);
  }, []);

  if (!slide) {
    return <p className="p-6 text-sm text-text-muted">{canWrite ? "Preparing slide deck…" : "This slide deck is empty."}</p>;
  }
  const here = peersOn(peers, slide, index);
  const W = canWrite;
  return (
    <div className="flex min-h-0 min-w-0 flex-1 flex-col" data-testid="slides-editor">
      <div role="toolbar" aria-label="Slides" className="flex flex-wrap items-center gap-1 border-b border-border px-2 py-1 text-xs">
        <Tool label="Previous slide" disabled={index === 0} onClick={() => go(index - 1)}>
          <ChevronLeft size={15} />
        </Tool>
        {W && (
          <Tool label="Move slide up" disabled={index === 0} onClick={() => go(ops.moveSlide(doc, index, index - 1))}>
            <ArrowUp size={15} />
          </Tool>
        )}
        {W && (
          <Tool label="Move slide down" disabled={index >= slides.length - 1} onClick={() => go(ops.moveSlide(doc, index, index + 1))}>
            <ArrowDown size={15} />
          </Tool>
        )}
        <span data-testid="slide-position" className="px-1 tabular-nums">
          {index + 1} / {slides.length}
        </span>
        <Tool label="Next slide" disabled={index >= slides.length - 1} onClick={() => go(index + 1)}>
          <ChevronRight size={15} />
        </Tool>
        {W && (
          <>
            <Tool label="Add text box" onClick={() => addElement(NEW_ELEMENT.text)}>
              <Type size={15} />
            </Tool>
            <Tool label="Add shape" onClick={() => addElement(NEW_ELEMENT.rect)}>
              <Square size={15} />
            </Tool>
            <Tool label="Add line / arrow" onClick={() => addElement(NEW_ELEMENT.line)}>
              <Slash size={15} />
            </Tool>
            <Tool label="Add table" onClick={() => addElement(NEW_ELEMENT.table)}>
              <Table size={15} />
            </Tool>
            <label title="Slide background" className="flex items-center gap-1 px-1">
              <span className="text-text-muted">Background</span>
              <input
                type="color"
                aria-label="Background"
                value={/^#[0-9a-f]{6}$/i.test(slide.bg) ? slide.bg : "#ffffff"}
                onChange={(e) => ops.setBackground(doc, index, e.target.value)}
                className="h-7 w-8 rounded border border-border"
              />
            </label>
            <Tool label="Add image" onClick={() => imageInput.current?.click()}>
              <ImageIcon size={15} />
            </Tool>
            <input
              ref={imageInput}
              type="file"
              accept="image/*"
              hidden
              aria-label="Image file"
              onChange={(e) => {
                const f = e.target.files?.[0];
                e.target.value = "";
                if (f) void addImage(f);
              }}
            />
            <Tool label="Delete element (Del)" disabled={!sel.length} onClick={removeSelected}>
              <X size={15} />
            </Tool>
            <Tool label="Duplicate slide" onClick={() => go(ops.duplicateSlide(doc, index))}>
              <Copy size={15} />
            </Tool>
            {slides.length > 1 && (
              <Tool label="Delete slide" onClick={() => go(ops.deleteSlide(doc, index))}>
                <Trash2 size={15} />
              </Tool>
            )}
          </>
        )}
        <Tool
          label={conversions ? "Export as .pptx" : "Export as .pptx (not available in this version)"}
          disabled={!conversions}
          onClick={() => void conversions?.exportAs(deckData())}
        >
          <Download size={15} />
        </Tool>
        <Tool label="Export deck as PDF" onClick={() => void exportPdf()}>
          <FileDown size={15} />
        </Tool>
        <Tool label={presenting ? "Exit presentation" : "Present full screen"} onClick={() => setPresenting(!presenting)}>
          <Play size={15} />
        </Tool>
        {W && (
          <Tool label="Undo (Ctrl/Cmd+Z)" disabled={!undoState.undo} onClick={() => undo?.undo()}>
            <Undo2 size={15} />
          </Tool>
        )}
        {W && (
          <Tool label="Redo (Ctrl/Cmd+Shift+Z)" disabled={!undoState.redo} onClick={() => undo?.redo()}>
            <Redo2 size={15} />
          </Tool>
        )}
        <span role="status" data-testid="save-status" className="px-1 text-text-muted">
          {saveText}
        </span>
        <Tool label="Zoom out" disabled={zoom <= 25} onClick={() => setZoom(stepZoom(zoom, -1))}>
          <Minus size={15} />
        </Tool>
        <Tool label="Reset zoom" onClick={() => setZoom(100)}>
          <span data-testid="zoom">{zoom}%</span>
        </Tool>
        <Tool label="Zoom in" disabled={zoom >= 400} onClick={() => setZoom(stepZoom(zoom, 1))}>
          <Plus size={15} />
        </Tool>
        {W && (
          <>
            <select
              aria-label="Presentation theme"
              value={theme}
              onChange={(e) => {
                const t = e.target.value as ThemeKey;
                setTheme(t);
                ops.applyTheme(doc, t);
              }}
              className="h-7 rounded border border-border bg-background px-1"
            >
              {THEMES.map((t) => (
                <option key={t.key} value={t.key}>
                  {t.label}
                </option>
              ))}
            </select>
            <select
              aria-label="Slide master"
              value={slide.master}
              onChange={(e) => ops.setMaster(doc, index, e.target.value)}
              className="h-7 rounded border border-border bg-background px-1"
            >
              <option value="blank">Blank master</option>
              <option value="title">Title master</option>
              <option value="section">Section master</option>
            </select>
            <select
              aria-label="Slide transition"
              title="Transition into this slide"
              value={slide.transition ?? "none"}
              onChange={(e) => ops.setTransition(doc, index, e.target.value)}
              className="h-7 rounded border border-border bg-background px-1"
            >
              <option value="none">No transition</option>
              <option value="fade">Fade</option>
              <option value="slide">Slide</option>
              <option value="zoom">Zoom</option>
            </select>
            <Tool
              label={slide.hidden ? "Unhide slide" : "Hide slide (skipped in presentation)"}
              pressed={slide.hidden}
              onClick={() => ops.toggleHidden(doc, index)}
            >
              {slide.hidden ? "Unhide" : "Hide"}
            </Tool>
            <select
              aria-label="Add layout…"
              value=""
              onChange={(e) => e.target.value && go(ops.addLayout(doc, index, e.target.value as LayoutKey))}
              className="h-7 rounded border border-border bg-background px-1"
            >
              <option value="">Add layout…</option>
              {LAYOUTS.map((l) => (
                <option key={l.key} value={l.key}>
                  {l.label}
                </option>
              ))}
            </select>
            <Tool
              label={conversions ? "Import .pptx (replaces deck)" : "Import .pptx (not available in this version)"}
              disabled={!conversions}
              onClick={() => importInput.current?.click()}
            >
              <Upload size={15} />
            </Tool>
            <input
              ref={importInput}
              type="file"
              accept={PPTX}
              hidden
              aria-label="Presentation file"
              onChange={(e) => {
                const f = e.target.files?.[0];
                e.target.value = "";
                if (f) void conversions?.importFile(f, replaceAll);
              }}
            />
          </>
        )}
        {showAi && (
          <Tool label="AI assist" pressed={aiOpen} onClick={() => setAiOpen(!aiOpen)}>
            <Sparkles size={15} />
          </Tool>
        )}
        <span className="ml-auto flex items-center gap-1">
          {!connected && <span className="rounded-full bg-surface-elevated px-2 py-0.5">Offline</span>}
          {here.map((p) => (
            <span key={p.clientId} data-testid="presence-chip" className="rounded-full px-2 py-0.5 text-white" style={{ background: p.color }}>
              {p.name}
            </span>
          ))}
        </span>
      </div>
      <div className="flex min-h-0 flex-1">
        <Thumbnails
          slides={slides}
          current={index}
          peers={peers}
          canWrite={W}
          images={images}
          onPick={go}
          onMove={(from, to) => go(ops.moveSlide(doc, from, to))}
          onAdd={() => go(ops.addSlide(doc, null))}
        />
        <div className="flex min-h-0 min-w-0 flex-1 flex-col">
          {/* A fixed-height row, so selecting never moves the slide under the pointer. */}
          {W && (
            <div className="h-12 shrink-0 overflow-x-auto overflow-y-hidden border-b border-border bg-surface">
              {sel.length >= 2 && <MultiBar doc={doc} index={index} ids={sel} onSelect={setSelected} />}
              {one && <ElementBar doc={doc} index={index} el={one} onSelect={setSelected} />}
            </div>
          )}
          <div ref={area} className="flex min-h-0 flex-1 bg-surface-elevated">
            <Stage
              doc={doc}
              slide={slide}
              index={index}
              scale={scale}
              canWrite={W}
              images={images}
              selected={sel}
              setSelected={setSelected}
              editing={editing}
              setEditing={setEditing}
              cellEditing={cellEditing}
              setCellEditing={setCellEditing}
            />
          </div>
          <label className="flex flex-col gap-1 border-t border-border p-2 text-xs">
            <span className="font-medium">Speaker notes</span>
            <textarea
              aria-label="Speaker notes"
              placeholder="Add notes for this slide…"
              readOnly={!W}
              value={slide.notes}
              rows={3}
              onChange={(e) => ops.setNotes(doc, index, e.target.value)}
              className="resize-none rounded-md border border-border bg-background p-2 text-sm"
            />
          </label>
        </div>
        {showAi && aiOpen && (
          <AiPanel
            source={() => aiSource(slide, index, slides.length, sel)}
            enabled={W && !!one && one.type === "text"}
            apply={(text) => one && ops.patchElement(doc, index, one.id, { text })}
          />
        )}
      </div>
      {presenting && <Presentation slides={slides} index={index} go={go} onExit={() => setPresenting(false)} images={images} />}
    </div>
  );
}

export default SlidesEditor;
