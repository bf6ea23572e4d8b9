// The word-processing editor: toolbar, page bar, the page, footer statistics, outline and AI panel,
// on the collaboration session's shared text.
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { EditorContent, useEditor, useEditorState, type Editor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import Collaboration from "@tiptap/extension-collaboration";
import CollaborationCaret from "@tiptap/extension-collaboration-caret";
import { TableKit } from "@tiptap/extension-table";
import { TextStyleKit } from "@tiptap/extension-text-style";
import Highlight from "@tiptap/extension-highlight";
import TextAlign from "@tiptap/extension-text-align";
import Subscript from "@tiptap/extension-subscript";
import Superscript from "@tiptap/extension-superscript";
import {
  AlignCenter,
  AlignJustify,
  AlignLeft,
  AlignRight,
  Bold,
  ChevronLeft,
  ChevronRight,
  Italic,
  List,
  ListOrdered,
  Redo2,
  Strikethrough,
  Subscript as SubIcon,
  Superscript as SupIcon,
  Underline,
  Undo2,
} from "lucide-react";
import { useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { uploadFile } from "@/desktop/upload";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { isLive } from "@/ui/live-editor";
import { docPath, keys, useComments } from "../api";
import type { CollabSession } from "../collab/session";
import { uploadRefusal } from "../rules";
import type { WordConversions } from "../convert";
import { AiPanel } from "./AiPanel";
import { CommentAnchor, dropAnchors, ExternalLinks, goToHeading, HeadingNumbers, headingsOf, OfficeImage, PageBreak, TableOfContents } from "./extensions";
import { statistics } from "./headings";
import { pageGeometry, pageSettings, PAGE_SIZES, ZOOMS, zoomOf, type PageSettings } from "./page";
import { printDocument } from "./print";
import { goToChange, listChanges, resolveInEditor, TrackChanges } from "./tracking";
import "./editor.css";

const FONTS = [
  "Arial",
  "Calibri",
  "Cambria",
  "Comic Sans MS",
  "Courier New",
  "Georgia",
  "Impact",
  "Segoe UI",
  "Tahoma",
  "Times New Roman",
  "Trebuchet MS",
  "Verdana",
];
const SIZES = [8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 48, 60, 72];
const SPACING = ["1.0", "1.15", "1.5", "2.0", "2.5", "3.0"];
const SELECT = "h-8 rounded-md border border-border bg-background px-1 text-xs";
const MM = 96 / 25.4;

export interface WordEditorProps {
  session: CollabSession;
  readOnly: boolean;
  user: { id: string; name: string };
  meta: Record<string, unknown> | undefined;
  onMeta(meta: Record<string, unknown>): Promise<unknown>;
  aiAllowed: boolean;
  /** File import and exports, supplied by the conversions module. */
  conversions?: WordConversions;
}

export default function WordEditor({ session, readOnly, user, meta, onMeta, aiAllowed, conversions }: WordEditorProps) {
  const [page, setPage] = useState<PageSettings>(() => pageSettings(meta?.page));
  useEffect(() => setPage(pageSettings(meta?.page)), [meta?.page]);
  const [zoom, setZoom] = useState(100);
  const [panel, setPanel] = useState<"outline" | "ai" | null>(null);
  const [commenting, setCommenting] = useState(false);
  const imageInput = useRef<HTMLInputElement>(null);
  const importInput = useRef<HTMLInputElement>(null);
  const qc = useQueryClient();
  const comments = useComments(session.documentId);

  const editor = useEditor(
    {
      injectCSS: false,
      editable: !readOnly,
      immediatelyRender: false,
      extensions: [
        StarterKit.configure({ undoRedo: false, link: { openOnClick: false } }),
        Collaboration.configure({ document: session.doc, field: "default" }),
        CollaborationCaret.configure({ provider: session.provider, user: session.awareness.getLocalState()?.user }),
        TableKit.configure({ table: { resizable: false } }),
        TextStyleKit,
        Highlight.configure({ multicolor: true }),
        TextAlign.configure({ types: ["heading", "paragraph"] }),
        Subscript,
        Superscript,
        OfficeImage,
        TrackChanges,
        HeadingNumbers,
        CommentAnchor,
        PageBreak,
        TableOfContents,
        ExternalLinks,
      ],
      editorProps: {
        attributes: { class: "office-editor", "aria-label": "Document text" },
        handleKeyDown: (_view, e) => {
          // The browser's own shortcuts would act on the host window.
          if ((e.ctrlKey || e.metaKey) && ["b", "i", "u", "z", "y", "p", "s"].includes(e.key.toLowerCase())) e.preventDefault();
          return false;
        },
        handlePaste: (_view, e) => {
          const file = Array.from(e.clipboardData?.files ?? []).find((f) => f.type.startsWith("image/"));
          if (!file || readOnly) return false;
          e.preventDefault();
          void insertImage(file);
          return true;
        },
      },
    },
    [session, readOnly],
  );

  useEffect(() => {
    if (!isLive(editor)) return;
    editor.storage.trackChanges.author = user;
  }, [editor, user]);

  // Anchors of resolved or removed comments go away whenever the list changes.
  useEffect(() => {
    if (!isLive(editor) || !comments.data || readOnly) return;
    dropAnchors(editor, new Set(comments.data.filter((c) => !c.resolvedAt).map((c) => c.id)));
  }, [editor, comments.data, readOnly]);

  // Text that reaches the editor before the state hook subscribed (a synced room at mount) would
  // leave the counts and outline at their first values: an empty transaction once mounted and once
  // synced makes the hook read the document again.
  useEffect(() => {
    if (!editor) return;
    let live = true;
    const reread = () => {
      if (live && !editor.isDestroyed) editor.view.dispatch(editor.state.tr.setMeta("addToHistory", false));
    };
    const t = setTimeout(reread, 0);
    void session.firstSync.then(reread);
    return () => {
      live = false;
      clearTimeout(t);
    };
  }, [editor, session]);

  const st = useEditorState({
    editor,
    selector: ({ editor: e }) => {
      if (!e) return null;
      const blocks: string[] = [];
      e.state.doc.descendants((n) => {
        if (n.isTextblock) {
          blocks.push(n.textContent);
          return false;
        }
        return true;
      });
      return {
        stats: statistics(blocks),
        changes: listChanges(e.state.doc).length,
        tracking: e.storage.trackChanges.enabled,
        numbers: e.storage.headingNumbers.on,
        heading: ([1, 2, 3, 4, 5, 6] as const).find((l) => e.isActive("heading", { level: l })) ?? 0,
        headings: headingsOf(e.state.doc),
        cursor: e.state.selection.from,
      };
    },
  });

  const insertImage = async (file: File) => {
    const refusal = uploadRefusal(file);
    if (refusal) return toast.error(refusal);
    try {
      const rec = await uploadFile(file, { resourceType: "office_doc", resourceId: session.documentId });
      const info = await apiRequest<{ downloadUrl?: string }>(`/files/${encodeURIComponent(rec.id)}`);
      editor
        ?.chain()
        .focus()
        .insertContent({ type: "image", attrs: { src: info.downloadUrl ?? "", alt: file.name, fileId: rec.id } })
        .run();
      toast.success("Image inserted");
    } catch (e) {
      errorToast(e);
    }
  };

  const changePage = (p: Partial<PageSettings>) => {
    const next = pageSettings({ ...page, ...p });
    setPage(next);
    onMeta({ ...(meta ?? {}), page: next }).catch(() => void qc.invalidateQueries({ queryKey: keys.document(session.documentId) }));
  };

  const addComment = async (body: string) => {
    if (!editor) return;
    const { from, to } = editor.state.selection;
    const quote = editor.state.doc.textBetween(from, to, " ").replace(/\s+/g, " ").trim().slice(0, 500);
    try {
      const c = await apiRequest<{ id: string }>(docPath(session.documentId, "/comments"), {
        method: "POST",
        body: { body, anchor: { kind: "doc", quote, from, to } },
      });
      editor.chain().setTextSelection({ from, to }).setMark("commentAnchor", { commentId: c.id }).run();
      void qc.invalidateQueries({ queryKey: keys.comments(session.documentId) });
      toast.success("Comment added");
    } catch (e) {
      errorToast(e);
    }
  };

  const print = () => {
    if (!editor) return;
    const dom = editor.view.dom;
    printDocument(editor.schema, editor.getJSON(), page, (img) => {
      const id = img.getAttribute("data-file-id");
      return id ? (dom.querySelector<HTMLImageElement>(`figure[data-file-id="${CSS.escape(id)}"] img`)?.src ?? null) : null;
    });
  };

  const geo = pageGeometry(page);
  const scale = zoomOf(zoom) / 100;
  if (!editor) return <p className="p-6 text-sm text-text-muted">Loading document…</p>;
  const c = () => editor.chain().focus();
  const toggleTracking = () => {
    editor.storage.trackChanges.enabled = !editor.storage.trackChanges.enabled;
    editor.view.dispatch(editor.state.tr.setMeta("office-ui", true));
  };
  const toggleNumbers = () => {
    editor.storage.headingNumbers.on = !editor.storage.headingNumbers.on;
    editor.view.dispatch(editor.state.tr.setMeta("office-ui", true));
  };

  return (
    <div className="flex min-h-0 flex-1">
      <div className="flex min-w-0 flex-1 flex-col">
        <div role="toolbar" aria-label="Document toolbar" className="flex flex-wrap items-center gap-1 border-b border-border p-2 text-xs">
          {!readOnly && (
            <Tool label="Import .docx or .txt (replaces content)" onClick={() => importInput.current?.click()}>
              Import
            </Tool>
          )}
          {!readOnly && (
            <Tool label="Image" onClick={() => imageInput.current?.click()}>
              Image
            </Tool>
          )}
          <Tool label="Export as HTML" onClick={() => void conversions?.exportAs("html", editor)}>
            HTML
          </Tool>
          <Tool label="Export as plain text" onClick={() => void conversions?.exportAs("txt", editor)}>
            TXT
          </Tool>
          <Tool label="Export as Word document" onClick={() => void conversions?.exportAs("docx", editor)}>
            DOCX
          </Tool>
          <input
            ref={importInput}
            type="file"
            accept=".docx,.txt,.md,text/plain"
            hidden
            data-testid="office-import-input"
            onChange={(e) => {
              const f = e.target.files?.[0];
              e.target.value = "";
              if (f) void conversions?.importFile(f, editor);
            }}
          />
          <Tool label="PDF" onClick={print}>
            PDF
          </Tool>
          <Tool label="Outline" pressed={panel === "outline"} onClick={() => setPanel(panel === "outline" ? null : "outline")}>
            Outline
          </Tool>
          {aiAllowed && !readOnly && (
            <Tool label="AI" pressed={panel === "ai"} onClick={() => setPanel(panel === "ai" ? null : "ai")}>
              AI
            </Tool>
          )}
          <input
            ref={imageInput}
            type="file"
            accept="image/*"
            hidden
            data-testid="office-image-input"
            onChange={(e) => {
              const f = e.target.files?.[0];
              e.target.value = "";
              if (f) void insertImage(f);
            }}
          />
          {!readOnly && (
            <>
              <span className="mx-1 h-5 w-px bg-border" />
              <select
                aria-label="Text style"
                className={SELECT}
                value={st?.heading ?? 0}
                onChange={(e) => {
                  const l = Number(e.target.value);
                  if (l)
                    c()
                      .setHeading({ level: l as 1 })
                      .run();
                  else c().setParagraph().run();
                }}
              >
                <option value={0}>Normal text</option>
                {[1, 2, 3, 4, 5, 6].map((l) => (
                  <option key={l} value={l}>
                    Heading {l}
                  </option>
                ))}
              </select>
              <select aria-label="Font" className={SELECT} defaultValue="" onChange={(e) => c().setFontFamily(e.target.value).run()}>
                <option value="" disabled>
                  Font
                </option>
                {FONTS.map((f) => (
                  <option key={f} value={f}>
                    {f}
                  </option>
                ))}
              </select>
              <select aria-label="Size" className={SELECT} defaultValue="" onChange={(e) => c().setFontSize(`${e.target.value}px`).run()}>
                <option value="" disabled>
                  Size
                </option>
                {SIZES.map((s) => (
                  <option key={s} value={s}>
                    {s}
                  </option>
                ))}
              </select>
              <select aria-label="Line spacing" className={SELECT} defaultValue="" onChange={(e) => c().setLineHeight(e.target.value).run()}>
                <option value="" disabled>
                  Spacing
                </option>
                {SPACING.map((s) => (
                  <option key={s} value={s}>
                    {s}
                  </option>
                ))}
              </select>
              <label className="flex items-center gap-1">
                Text background
                <input type="color" aria-label="Text background" defaultValue="#ffffff" onChange={(e) => c().setBackgroundColor(e.target.value).run()} />
              </label>
              <Tool label="Clear formatting" onClick={() => c().unsetAllMarks().clearNodes().run()}>
                Clear formatting
              </Tool>
              <Icon label="Bold" on={editor.isActive("bold")} onClick={() => c().toggleBold().run()}>
                <Bold size={14} />
              </Icon>
              <Icon label="Italic" on={editor.isActive("italic")} onClick={() => c().toggleItalic().run()}>
                <Italic size={14} />
              </Icon>
              <Icon label="Underline" on={editor.isActive("underline")} onClick={() => c().toggleUnderline().run()}>
                <Underline size={14} />
              </Icon>
              <Icon label="Strikethrough" on={editor.isActive("strike")} onClick={() => c().toggleStrike().run()}>
                <Strikethrough size={14} />
              </Icon>
              <Icon label="Subscript" on={editor.isActive("subscript")} onClick={() => c().toggleSubscript().run()}>
                <SubIcon size={14} />
              </Icon>
              <Icon label="Superscript" on={editor.isActive("superscript")} onClick={() => c().toggleSuperscript().run()}>
                <SupIcon size={14} />
              </Icon>
              <input type="color" aria-label="Text colour" defaultValue="#1f2937" onChange={(e) => c().setColor(e.target.value).run()} />
              <input type="color" aria-label="Highlight" defaultValue="#fde68a" onChange={(e) => c().toggleHighlight({ color: e.target.value }).run()} />
              <Icon label="Align left" onClick={() => c().setTextAlign("left").run()}>
                <AlignLeft size={14} />
              </Icon>
              <Icon label="Align centre" onClick={() => c().setTextAlign("center").run()}>
                <AlignCenter size={14} />
              </Icon>
              <Icon label="Align right" onClick={() => c().setTextAlign("right").run()}>
                <AlignRight size={14} />
              </Icon>
              <Icon label="Justify" onClick={() => c().setTextAlign("justify").run()}>
                <AlignJustify size={14} />
              </Icon>
              <Icon label="Bulleted list" on={editor.isActive("bulletList")} onClick={() => c().toggleBulletList().run()}>
                <List size={14} />
              </Icon>
              <Icon label="Numbered list" on={editor.isActive("orderedList")} onClick={() => c().toggleOrderedList().run()}>
                <ListOrdered size={14} />
              </Icon>
              <Tool label="Insert table" onClick={() => c().insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run()}>
                Insert table
              </Tool>
              <Tool label="Insert table of contents" onClick={() => c().insertContent({ type: "tableOfContents" }).run()}>
                Insert table of contents
              </Tool>
              <Tool label="Insert page break" onClick={() => c().insertContent({ type: "pageBreak" }).run()}>
                Insert page break
              </Tool>
              <Tool label="Heading numbers" pressed={st?.numbers} onClick={toggleNumbers}>
                Heading numbers
              </Tool>
            </>
          )}
          {(!readOnly || session.role === "commenter") && (
            <Tool
              label="Comment"
              onClick={() => (editor.state.selection.empty ? toast.error("Select some text first, then add a comment.") : setCommenting(true))}
            >
              Comment
            </Tool>
          )}
          {!readOnly && (
            <>
              <Tool label={st?.tracking ? "Track changes: on" : "Track changes: off"} pressed={st?.tracking} onClick={toggleTracking}>
                {st?.tracking ? "Track changes: on" : "Track changes: off"}
              </Tool>
              <Icon label="Previous change" onClick={() => goToChange(editor, -1)}>
                <ChevronLeft size={14} />
              </Icon>
              <span data-testid="change-count">
                {st?.changes ?? 0} pending change{st?.changes === 1 ? "" : "s"}
              </span>
              <Icon label="Next change" onClick={() => goToChange(editor, 1)}>
                <ChevronRight size={14} />
              </Icon>
              <Tool label="Accept change" onClick={() => resolveInEditor(editor, "one", true)}>
                Accept
              </Tool>
              <Tool label="Reject change" onClick={() => resolveInEditor(editor, "one", false)}>
                Reject
              </Tool>
              <Tool label="Accept all changes" onClick={() => resolveInEditor(editor, "all", true)}>
                Accept all
              </Tool>
              <Tool label="Reject all changes" onClick={() => resolveInEditor(editor, "all", false)}>
                Reject all
              </Tool>
              <Icon label="Undo" onClick={() => c().undo().run()}>
                <Undo2 size={14} />
              </Icon>
              <Icon label="Redo" onClick={() => c().redo().run()}>
                <Redo2 size={14} />
              </Icon>
            </>
          )}
        </div>
        {!readOnly && (
          <div role="toolbar" aria-label="Page setup" className="flex flex-wrap items-center gap-2 border-b border-border px-2 py-1 text-xs">
            <label>
              Paper{" "}
              <select aria-label="Paper" className={SELECT} value={page.size} onChange={(e) => changePage({ size: e.target.value as PageSettings["size"] })}>
                {PAGE_SIZES.map((s) => (
                  <option key={s}>{s}</option>
                ))}
              </select>
            </label>
            <label>
              Layout{" "}
              <select
                aria-label="Layout"
                className={SELECT}
                value={page.orientation}
                onChange={(e) => changePage({ orientation: e.target.value as "portrait" })}
              >
                <option value="portrait">Portrait</option>
                <option value="landscape">Landscape</option>
              </select>
            </label>
            {page.size === "Custom" && (
              <>
                <input
                  aria-label="Custom width (mm)"
                  type="number"
                  className={SELECT + " w-16"}
                  value={page.customWidthMm}
                  onChange={(e) => changePage({ customWidthMm: Number(e.target.value) })}
                />
                <input
                  aria-label="Custom height (mm)"
                  type="number"
                  className={SELECT + " w-16"}
                  value={page.customHeightMm}
                  onChange={(e) => changePage({ customHeightMm: Number(e.target.value) })}
                />
              </>
            )}
            <input
              aria-label="Header"
              placeholder="Header"
              className={SELECT}
              defaultValue={page.header ?? ""}
              onBlur={(e) => changePage({ header: e.target.value })}
            />
            <input
              aria-label="Footer"
              placeholder="Footer"
              className={SELECT}
              defaultValue={page.footer ?? ""}
              onBlur={(e) => changePage({ footer: e.target.value })}
            />
            <label>
              Margins{" "}
              <select aria-label="Margins" className={SELECT} value={page.margin} onChange={(e) => changePage({ margin: e.target.value as "normal" })}>
                <option value="narrow">Narrow</option>
                <option value="normal">Normal</option>
                <option value="wide">Wide</option>
              </select>
            </label>
            <input
              aria-label="Gutter (mm)"
              type="number"
              min={0}
              max={50}
              className={SELECT + " w-14"}
              value={page.gutterMm}
              onChange={(e) => changePage({ gutterMm: Number(e.target.value) })}
            />
            <input type="color" aria-label="Page background" value={page.backgroundColor} onChange={(e) => changePage({ backgroundColor: e.target.value })} />
            <input type="color" aria-label="Page border" value={page.borderColor} onChange={(e) => changePage({ borderColor: e.target.value })} />
          </div>
        )}
        <div className="min-h-0 flex-1 overflow-auto bg-surface-elevated p-6">
          <div
            className="office-page mx-auto"
            data-testid="office-page"
            style={{
              width: geo.widthMm * MM * scale,
              minHeight: geo.heightMm * MM * scale,
              padding: geo.marginMm * MM * scale,
              background: page.backgroundColor,
              border: `1px solid ${page.borderColor}`,
              fontSize: `${scale}em`,
            }}
          >
            {page.header && <div className="office-page-header">{page.header}</div>}
            <EditorContent editor={editor} className={st?.numbers ? "office-heading-numbers" : ""} />
            {page.footer && <div className="office-page-footer">{page.footer}</div>}
          </div>
        </div>
        <footer className="flex items-center gap-3 border-t border-border px-3 py-1 text-xs text-text-muted" data-testid="office-stats">
          <span>{st?.stats.words ?? 0} words</span>
          <span>{st?.stats.characters ?? 0} characters</span>
          <span>{st?.stats.paragraphs ?? 0} paragraphs</span>
          <span className="flex-1" />
          <label>
            Zoom{" "}
            <select aria-label="Zoom" className={SELECT} value={zoom} onChange={(e) => setZoom(Number(e.target.value))}>
              {ZOOMS.map((z) => (
                <option key={z} value={z}>
                  {z}%
                </option>
              ))}
            </select>
          </label>
        </footer>
      </div>
      {panel === "outline" && <Outline editor={editor} headings={st?.headings ?? []} cursor={st?.cursor ?? 0} />}
      {panel === "ai" && <AiPanel editor={editor} />}
      {commenting && (
        <CommentDialog
          onClose={() => setCommenting(false)}
          onAdd={(b) => {
            setCommenting(false);
            void addComment(b);
          }}
        />
      )}
    </div>
  );
}

function Tool({ label, pressed, onClick, children }: { label: string; pressed?: boolean; onClick(): void; children: ReactNode }) {
  return (
    <Button
      size="sm"
      variant={pressed ? "secondary" : "ghost"}
      aria-label={label}
      aria-pressed={pressed}
      onMouseDown={(e) => e.preventDefault()}
      onClick={onClick}
    >
      {children}
    </Button>
  );
}
function Icon({ label, on, onClick, children }: { label: string; on?: boolean; onClick(): void; children: ReactNode }) {
  return (
    <Button
      size="icon"
      variant={on ? "secondary" : "ghost"}
      className="h-8 w-8"
      aria-label={label}
      aria-pressed={on}
      onMouseDown={(e) => e.preventDefault()}
      onClick={onClick}
    >
      {children}
    </Button>
  );
}

function Outline({ editor, headings, cursor }: { editor: Editor; headings: Array<{ level: number; text: string; pos: number }>; cursor: number }) {
  const current = useMemo(() => headings.findLastIndex((h) => h.pos <= cursor), [headings, cursor]);
  return (
    <aside aria-label="Document outline" className="w-60 shrink-0 overflow-auto border-l border-border p-3 text-sm">
      <h2 className="mb-2 font-semibold">Document outline</h2>
      {!headings.length && <p className="text-text-muted">No headings yet — apply Heading 1–6 styles to build the outline.</p>}
      {headings.map((h, i) => (
        <button
          key={h.pos}
          aria-current={i === current ? "true" : undefined}
          onClick={() => goToHeading(editor, h.pos)}
          className={`block w-full truncate rounded px-1 text-left ${i === current ? "bg-surface-elevated font-medium" : ""}`}
          style={{ paddingLeft: `${(h.level - 1) * 0.75 + 0.25}rem` }}
        >
          {h.text.trim() || "(untitled)"}
        </button>
      ))}
    </aside>
  );
}

function CommentDialog({ onClose, onAdd }: { onClose(): void; onAdd(body: string): void }) {
  const [body, setBody] = useState("");
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Comment">
      <textarea
        aria-label="Comment text"
        placeholder="Add a comment…"
        autoFocus
        className="min-h-20 w-full rounded-md border border-border bg-background p-2 text-sm"
        value={body}
        onChange={(e) => setBody(e.target.value)}
      />
      <div className="mt-3 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!body.trim()} onClick={() => onAdd(body.trim())}>
          Comment
        </Button>
      </div>
    </Dialog>
  );
}
