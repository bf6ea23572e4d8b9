// The word-processing editor: toolbar, page bar, the page, footer statistics, outline and AI panel,
// on the collaboration session's shared text.
import { useEffect, useMemo, useRef, useState } from "react";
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
  Baseline,
  Bold,
  Check,
  CheckCheck,
  ChevronLeft,
  ChevronRight,
  CircleX,
  Download,
  Eraser,
  FileDiff,
  Hash,
  Highlighter,
  ImagePlus,
  Italic,
  List,
  ListCollapse,
  ListOrdered,
  ListTree,
  MessageSquarePlus,
  PaintBucket,
  Plus,
  Printer,
  Redo2,
  SeparatorHorizontal,
  Sparkles,
  Strikethrough,
  Subscript as SubIcon,
  Superscript as SupIcon,
  Table,
  TableOfContents as TocIcon,
  Underline,
  Undo2,
  Upload,
  X,
} from "lucide-react";
import { useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { uploadFile } from "@/desktop/upload";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Tooltip } from "@/ui/misc";
import { isLive } from "@/ui/live-editor";
import { docPath, keys, useComments } from "../api";
import type { CollabSession } from "../collab/session";
import { uploadRefusal } from "../rules";
import type { WordConversions } from "../convert";
import { AiPanel } from "./AiPanel";
import { CommentAnchor, dropAnchors, ExternalLinks, goToHeading, HeadingNumbers, headingsOf, OfficeImage, PageBreak, TableOfContents } from "./extensions";
import { statistics } from "./headings";
import { pageGeometry, pageSettings, ZOOMS, zoomOf, type PageSettings } from "./page";
import { PageSetup } from "./PageSetup";
import { printDocument } from "./print";
import { ColourTool, Group, Tool, TOOL_SELECT, ToolMenu } from "./Toolbar";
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
const ALIGNS = [
  { value: "left", label: "Align left", icon: <AlignLeft size={15} /> },
  { value: "center", label: "Align centre", icon: <AlignCenter size={15} /> },
  { value: "right", label: "Align right", icon: <AlignRight size={15} /> },
  { value: "justify", label: "Justify", icon: <AlignJustify size={15} /> },
];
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
  const [colours, setColours] = useState({ text: "#1f2937", highlight: "#fde68a", background: "#ffffff" });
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
  const changes = st?.changes ?? 0;
  const changeText = `${changes} pending change${changes === 1 ? "" : "s"}`;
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
        <div role="toolbar" aria-label="Document toolbar" className="flex flex-wrap items-center gap-[4px] border-b border-border px-[8px] py-[4px]">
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
            <Group label="History">
              <Tool label="Undo" onClick={() => c().undo().run()}>
                <Undo2 size={15} />
              </Tool>
              <Tool label="Redo" onClick={() => c().redo().run()}>
                <Redo2 size={15} />
              </Tool>
            </Group>
          )}
          <Group label="File">
            {!readOnly && (
              <Tool label="Import .docx or .txt (replaces content)" onClick={() => importInput.current?.click()}>
                <Upload size={15} />
              </Tool>
            )}
            <ToolMenu
              label="Export"
              icon={<Download size={15} />}
              entries={[
                { label: "Export as HTML", onSelect: () => void conversions?.exportAs("html", editor) },
                { label: "Export as plain text", onSelect: () => void conversions?.exportAs("txt", editor) },
                { label: "Export as Word document", onSelect: () => void conversions?.exportAs("docx", editor) },
              ]}
            />
            <Tool label="PDF" tip="Print or save as PDF" onClick={print}>
              <Printer size={15} />
            </Tool>
            {!readOnly && <PageSetup page={page} onChange={changePage} />}
          </Group>
          {!readOnly && (
            <>
              <Group label="Styles and fonts">
                <select
                  aria-label="Text style"
                  title="Text style"
                  className={TOOL_SELECT + " w-[104px]"}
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
                <select
                  aria-label="Font"
                  title="Font"
                  className={TOOL_SELECT + " w-[92px]"}
                  defaultValue=""
                  onChange={(e) => c().setFontFamily(e.target.value).run()}
                >
                  <option value="" disabled>
                    Font
                  </option>
                  {FONTS.map((f) => (
                    <option key={f} value={f}>
                      {f}
                    </option>
                  ))}
                </select>
                <select
                  aria-label="Size"
                  title="Size"
                  className={TOOL_SELECT + " w-[58px]"}
                  defaultValue=""
                  onChange={(e) => c().setFontSize(`${e.target.value}px`).run()}
                >
                  <option value="" disabled>
                    Size
                  </option>
                  {SIZES.map((s) => (
                    <option key={s} value={s}>
                      {s}
                    </option>
                  ))}
                </select>
              </Group>
              <Group label="Character">
                <Tool label="Bold" pressed={editor.isActive("bold")} onClick={() => c().toggleBold().run()}>
                  <Bold size={15} />
                </Tool>
                <Tool label="Italic" pressed={editor.isActive("italic")} onClick={() => c().toggleItalic().run()}>
                  <Italic size={15} />
                </Tool>
                <Tool label="Underline" pressed={editor.isActive("underline")} onClick={() => c().toggleUnderline().run()}>
                  <Underline size={15} />
                </Tool>
                <ToolMenu
                  label="More text formatting"
                  icon={<Strikethrough size={15} />}
                  entries={[
                    { label: "Strikethrough", icon: <Strikethrough size={14} />, checked: editor.isActive("strike"), onSelect: () => c().toggleStrike().run() },
                    { label: "Subscript", icon: <SubIcon size={14} />, checked: editor.isActive("subscript"), onSelect: () => c().toggleSubscript().run() },
                    {
                      label: "Superscript",
                      icon: <SupIcon size={14} />,
                      checked: editor.isActive("superscript"),
                      onSelect: () => c().toggleSuperscript().run(),
                    },
                    { label: "Clear formatting", icon: <Eraser size={14} />, onSelect: () => c().unsetAllMarks().clearNodes().run() },
                  ]}
                />
                <ColourTool
                  label="Text colour"
                  icon={<Baseline size={14} />}
                  value={colours.text}
                  onChange={(v) => {
                    setColours({ ...colours, text: v });
                    c().setColor(v).run();
                  }}
                />
                <ColourTool
                  label="Highlight"
                  icon={<Highlighter size={14} />}
                  value={colours.highlight}
                  onChange={(v) => {
                    setColours({ ...colours, highlight: v });
                    c().toggleHighlight({ color: v }).run();
                  }}
                />
                <ColourTool
                  label="Text background"
                  icon={<PaintBucket size={14} />}
                  value={colours.background}
                  onChange={(v) => {
                    setColours({ ...colours, background: v });
                    c().setBackgroundColor(v).run();
                  }}
                />
              </Group>
              <Group label="Paragraph">
                <ToolMenu
                  label="Alignment"
                  icon={ALIGNS.find((a) => editor.isActive({ textAlign: a.value }))?.icon ?? ALIGNS[0]!.icon}
                  entries={ALIGNS.map((a) => ({ label: a.label, icon: a.icon, onSelect: () => c().setTextAlign(a.value).run() }))}
                />
                <ToolMenu
                  label="Line spacing"
                  icon={<ListCollapse size={15} />}
                  entries={SPACING.map((v) => ({ label: v, onSelect: () => c().setLineHeight(v).run() }))}
                />
                <Tool label="Bulleted list" pressed={editor.isActive("bulletList")} onClick={() => c().toggleBulletList().run()}>
                  <List size={15} />
                </Tool>
                <Tool label="Numbered list" pressed={editor.isActive("orderedList")} onClick={() => c().toggleOrderedList().run()}>
                  <ListOrdered size={15} />
                </Tool>
                <Tool label="Heading numbers" pressed={!!st?.numbers} onClick={toggleNumbers}>
                  <Hash size={15} />
                </Tool>
              </Group>
              <Group label="Insert">
                <ToolMenu
                  label="Insert"
                  icon={<Plus size={15} />}
                  entries={[
                    { label: "Image", icon: <ImagePlus size={14} />, onSelect: () => imageInput.current?.click() },
                    { label: "Insert table", icon: <Table size={14} />, onSelect: () => c().insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run() },
                    { label: "Insert table of contents", icon: <TocIcon size={14} />, onSelect: () => c().insertContent({ type: "tableOfContents" }).run() },
                    { label: "Insert page break", icon: <SeparatorHorizontal size={14} />, onSelect: () => c().insertContent({ type: "pageBreak" }).run() },
                  ]}
                />
              </Group>
            </>
          )}
          {(!readOnly || session.role === "commenter") && (
            <Group label="Review">
              <Tool
                label="Comment"
                tip="Comment on the selection"
                onClick={() => (editor.state.selection.empty ? toast.error("Select some text first, then add a comment.") : setCommenting(true))}
              >
                <MessageSquarePlus size={15} />
              </Tool>
              {!readOnly && (
                <>
                  <Tool label={st?.tracking ? "Track changes: on" : "Track changes: off"} pressed={!!st?.tracking} onClick={toggleTracking}>
                    <FileDiff size={15} />
                  </Tool>
                  <Tool label="Previous change" onClick={() => goToChange(editor, -1)}>
                    <ChevronLeft size={15} />
                  </Tool>
                  <Tooltip label={changeText} side="bottom">
                    <span data-testid="change-count" className="min-w-[16px] shrink-0 text-center text-[12px] tabular-nums text-text-muted">
                      {changes}
                      <span className="sr-only">{changeText.slice(String(changes).length)}</span>
                    </span>
                  </Tooltip>
                  <Tool label="Next change" onClick={() => goToChange(editor, 1)}>
                    <ChevronRight size={15} />
                  </Tool>
                  <ToolMenu
                    label="Accept or reject changes"
                    icon={<Check size={15} />}
                    entries={[
                      { label: "Accept change", icon: <Check size={14} />, onSelect: () => resolveInEditor(editor, "one", true) },
                      { label: "Reject change", icon: <X size={14} />, onSelect: () => resolveInEditor(editor, "one", false) },
                      { label: "Accept all changes", icon: <CheckCheck size={14} />, onSelect: () => resolveInEditor(editor, "all", true) },
                      { label: "Reject all changes", icon: <CircleX size={14} />, onSelect: () => resolveInEditor(editor, "all", false) },
                    ]}
                  />
                </>
              )}
            </Group>
          )}
          <Group label="View">
            <Tool label="Outline" tip="Document outline" pressed={panel === "outline"} onClick={() => setPanel(panel === "outline" ? null : "outline")}>
              <ListTree size={15} />
            </Tool>
            {aiAllowed && !readOnly && (
              <Tool label="AI" tip="AI Assist" pressed={panel === "ai"} onClick={() => setPanel(panel === "ai" ? null : "ai")}>
                <Sparkles size={15} />
                <span>AI</span>
              </Tool>
            )}
          </Group>
        </div>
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
