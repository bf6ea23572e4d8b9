// The policy editor: TipTap on the schema of the restricted markup, its toolbar and the letterhead;
// every update, pastes included, is normalised into the stored body once typing pauses.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { EditorContent, useEditor, useEditorState, type Editor } from "@tiptap/react";
import {
  AlignCenter,
  AlignLeft,
  AlignRight,
  Bold,
  Eraser,
  Italic,
  Link2,
  List,
  ListOrdered,
  Maximize2,
  Minimize2,
  Minus,
  Quote,
  Redo2,
  Strikethrough,
  Table,
  Underline,
  Undo2,
  Unlink,
} from "lucide-react";
import { Button } from "@/ui/button";
import { askNote } from "@/ui/confirm";
import { isAllowedLink } from "@/ui/rich-text";
import { editorHtmlToMarkup, pastedHtml, policyExtensions, storedForEditor } from "./editor-schema";
import { wordCount } from "./markup";
import "./policy-rich.css";

export const TEXT_COLOURS = ["#17172b", "#b91c1c", "#c2410c", "#a16207", "#15803d", "#1d4ed8", "#6d28d9", "#be185d"] as const;

/** How long typing pauses before the stored body follows the editor. */
export const BODY_SETTLE_MS = 250;

const storedBody = (editor: Editor) => (editor.isEmpty ? "" : editorHtmlToMarkup(editor.getHTML()));

/**
 * The editor and `flush`, which normalises its content into the stored body at once and returns it.
 * Normalising reads the whole document (a long policy takes more than a frame), so it runs once typing
 * pauses rather than between a key and its paint; a save calls `flush` so it never stores a stale or
 * un-normalised body.
 */
export function usePolicyEditor(initial: string, onChange: (body: string) => void, label = "Policy Content") {
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const editor = useEditor({
    injectCSS: false,
    immediatelyRender: true,
    extensions: policyExtensions(),
    onCreate: ({ editor }) => {
      if (initial) editor.commands.setContent(storedForEditor(initial), { emitUpdate: false });
    },
    editorProps: {
      transformPastedHTML: pastedHtml,
      attributes: { class: "policy-rich min-h-64 px-6 py-4 outline-none", "aria-label": label, role: "textbox", "aria-multiline": "true" },
    },
    onUpdate: ({ editor }) => {
      clearTimeout(timer.current);
      timer.current = setTimeout(() => onChange(storedBody(editor)), BODY_SETTLE_MS);
    },
  });
  useEffect(() => () => clearTimeout(timer.current), []);
  const flush = useCallback(() => {
    clearTimeout(timer.current);
    if (!editor) return "";
    const body = storedBody(editor);
    onChange(body);
    return body;
  }, [editor, onChange]);
  return { editor, flush };
}

function Toolbar({ editor, expanded, onExpand }: { editor: Editor; expanded: boolean; onExpand(): void }) {
  const [custom, setCustom] = useState("#17172b");
  const state = useEditorState({
    editor,
    selector: ({ editor: e }) => ({
      level: ([2, 3] as const).find((l) => e.isActive("heading", { level: l })),
      bold: e.isActive("bold"),
      italic: e.isActive("italic"),
      underline: e.isActive("underline"),
      strike: e.isActive("strike"),
      bullet: e.isActive("bulletList"),
      ordered: e.isActive("orderedList"),
      quote: e.isActive("blockquote"),
      link: e.isActive("link"),
      canUndo: e.can().undo(),
      canRedo: e.can().redo(),
    }),
  });
  const chain = () => editor.chain().focus();
  const align = (a: string | null) => chain().updateAttributes("paragraph", { align: a }).updateAttributes("heading", { align: a }).run();
  const color = (c: string) => chain().setMark("policyColor", { color: c }).run();
  const tool = (label: string, icon: ReactNode, run: () => void, active = false, disabled = false) => (
    <Button
      key={label}
      size="icon"
      variant={active ? "secondary" : "ghost"}
      aria-label={label}
      title={label}
      aria-pressed={active}
      disabled={disabled}
      onMouseDown={(e) => e.preventDefault()}
      onClick={run}
      className="h-8 w-8"
    >
      {icon}
    </Button>
  );
  const link = async () => {
    const raw = (await askNote({ title: "Insert link", label: "Link address", confirmLabel: "Insert link" }))?.trim();
    if (!raw) return;
    const href = /^(https?:|mailto:)/i.test(raw) ? raw : `https://${raw}`;
    if (isAllowedLink(href)) chain().extendMarkRange("link").setLink({ href }).run();
  };
  return (
    <div className="flex flex-wrap items-center gap-0.5 border-b border-border bg-surface p-1" role="toolbar" aria-label="Formatting">
      <select
        aria-label="Paragraph style"
        className="h-8 rounded-md border border-border bg-background px-1 text-sm"
        value={state.level ? String(state.level) : "p"}
        onChange={(e) =>
          e.target.value === "p"
            ? chain().setParagraph().run()
            : chain()
                .setHeading({ level: Number(e.target.value) as 2 | 3 })
                .run()
        }
      >
        <option value="p">Normal text</option>
        <option value="2">Section heading</option>
        <option value="3">Subheading</option>
      </select>
      {tool("Bold", <Bold size={15} />, () => chain().toggleBold().run(), state.bold)}
      {tool("Italic", <Italic size={15} />, () => chain().toggleItalic().run(), state.italic)}
      {tool("Underline", <Underline size={15} />, () => chain().toggleUnderline().run(), state.underline)}
      {tool("Strikethrough", <Strikethrough size={15} />, () => chain().toggleStrike().run(), state.strike)}
      <span role="group" aria-label="Text color" className="flex items-center gap-0.5 px-1">
        {TEXT_COLOURS.map((c) => (
          <button
            key={c}
            type="button"
            aria-label={`Text color ${c}`}
            onMouseDown={(e) => e.preventDefault()}
            onClick={() => color(c)}
            className="h-4 w-4 rounded-full border border-border"
            ref={(el) => void (el && (el.style.background = c))}
          />
        ))}
        <input type="color" aria-label="Custom" value={custom} onChange={(e) => (setCustom(e.target.value), color(e.target.value))} className="h-5 w-6" />
      </span>
      {tool("Bullet list", <List size={15} />, () => chain().toggleBulletList().run(), state.bullet)}
      {tool("Numbered list", <ListOrdered size={15} />, () => chain().toggleOrderedList().run(), state.ordered)}
      {tool("Quote", <Quote size={15} />, () => chain().toggleBlockquote().run(), state.quote)}
      {tool("Divider", <Minus size={15} />, () => chain().setHorizontalRule().run())}
      {tool("Align left", <AlignLeft size={15} />, () => align(null))}
      {tool("Align center", <AlignCenter size={15} />, () => align("center"))}
      {tool("Align right", <AlignRight size={15} />, () => align("right"))}
      {tool("Insert link", <Link2 size={15} />, () => void link())}
      {tool("Remove link", <Unlink size={15} />, () => chain().unsetLink().run(), false, !state.link)}
      {tool("Insert table", <Table size={15} />, () => insertTable(editor))}
      {tool("Clear formatting", <Eraser size={15} />, () => chain().unsetAllMarks().setParagraph().run())}
      {tool("Undo", <Undo2 size={15} />, () => chain().undo().run(), false, !state.canUndo)}
      {tool("Redo", <Redo2 size={15} />, () => chain().redo().run(), false, !state.canRedo)}
      {tool(expanded ? "Collapse editor" : "Expand editor", expanded ? <Minimize2 size={15} /> : <Maximize2 size={15} />, onExpand)}
    </div>
  );
}

/** A 3-column table with header cells "Column 1" to "Column 3" and two empty rows. */
function insertTable(editor: Editor) {
  const cell = (text: string, header: boolean) => ({
    type: header ? "tableHeader" : "tableCell",
    content: [{ type: "paragraph", content: text ? [{ type: "text", text }] : [] }],
  });
  const row = (header: boolean) => ({ type: "tableRow", content: [1, 2, 3].map((n) => cell(header ? `Column ${n}` : "", header)) });
  editor
    .chain()
    .focus()
    .insertContent({ type: "table", content: [row(true), row(false), row(false)] })
    .run();
}

export interface Letterhead {
  brand: string;
  logoUrl: string | null;
  title: string;
  effectiveDate: string;
}

/** The editor with its toolbar and word count; the letterhead preview when writing a new policy. */
export function PolicyEditor({ editor, body, letterhead }: { editor: Editor | null; body: string; letterhead?: Letterhead }) {
  const [expanded, setExpanded] = useState(false);
  return (
    <div className={expanded ? "fixed inset-0 z-50 flex flex-col bg-background p-4" : "flex flex-col"} data-testid="policy-editor">
      <div className="flex min-h-0 flex-1 flex-col overflow-hidden rounded-md border border-border">
        {editor && <Toolbar editor={editor} expanded={expanded} onExpand={() => setExpanded((v) => !v)} />}
        <div className={`overflow-auto bg-white text-slate-900 ${expanded ? "flex-1" : "max-h-[28rem]"}`}>
          {letterhead && (
            <div className="border-b border-slate-200 px-6 py-4" data-testid="letterhead">
              <div className="flex items-center gap-3">
                {letterhead.logoUrl ? (
                  <img src={letterhead.logoUrl} alt="" className="h-10 w-10 rounded object-contain" />
                ) : (
                  <span className="flex h-10 w-10 items-center justify-center rounded bg-slate-800 text-lg font-semibold text-white">
                    {letterhead.brand.charAt(0)}
                  </span>
                )}
                <div>
                  <div className="font-semibold">{letterhead.brand}</div>
                  <div className="text-xs text-slate-500">Company Policy</div>
                </div>
              </div>
              <div className="mt-3 text-lg font-semibold">{letterhead.title.trim() || "Untitled policy"}</div>
              <div className="text-xs text-slate-500">{`Version: 1.0\u00a0\u00a0|\u00a0\u00a0Effective Date: ${letterhead.effectiveDate || "—"}`}</div>
            </div>
          )}
          <EditorContent editor={editor} />
        </div>
        <div className="flex justify-between border-t border-border px-3 py-1 text-xs text-text-secondary">
          <span data-testid="word-count">Word count: {wordCount(body)}</span>
          <span>Unsaved draft</span>
        </div>
      </div>
    </div>
  );
}
