// The job form's rich-text field: TipTap with its toolbar. Links follow the shared link rule and
// never open from the editor.
import { useState, type ReactNode } from "react";
import { EditorContent, useEditor, useEditorState, type Editor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { Bold, Indent, Italic, Link2, List, ListOrdered, Outdent, Redo2, Strikethrough, Underline, Undo2 } from "lucide-react";
import { Button } from "@/ui/button";
import { isAllowedLink, LinkDialog } from "@/ui/rich-text";
import { FieldError, INPUT } from "./ui";
import "./recruiting.css";

export function useJobEditor(initial: string, onChange: (html: string) => void, label: string) {
  return useEditor({
    injectCSS: false,
    immediatelyRender: true,
    extensions: [StarterKit.configure({ link: { openOnClick: false, autolink: true, protocols: ["mailto"], isAllowedUri: (url) => isAllowedLink(url) } })],
    content: initial || "",
    editorProps: { attributes: { class: "job-rich min-h-32 px-3 py-2", "aria-label": label, role: "textbox", "aria-multiline": "true" } },
    onUpdate: ({ editor }) => onChange(editor.isEmpty ? "" : editor.getHTML()),
  });
}

const STYLES: Array<[string, string]> = [
  ["p", "Paragraph"],
  ["1", "Heading 1"],
  ["2", "Heading 2"],
  ["3", "Heading 3"],
];

function Toolbar({ editor, onLink }: { editor: Editor; onLink(): void }) {
  const state = useEditorState({
    editor,
    selector: ({ editor: e }) => ({
      level: ([1, 2, 3] as const).find((l) => e.isActive("heading", { level: l })),
      bold: e.isActive("bold"),
      italic: e.isActive("italic"),
      underline: e.isActive("underline"),
      strike: e.isActive("strike"),
      bullet: e.isActive("bulletList"),
      ordered: e.isActive("orderedList"),
      canUndo: e.can().undo(),
      canRedo: e.can().redo(),
    }),
  });
  const chain = () => editor.chain().focus();
  const tool = (label: string, icon: ReactNode, run: () => void, active = false, disabled = false) => (
    <Button
      key={label}
      size="icon"
      variant={active ? "secondary" : "ghost"}
      aria-label={label}
      title={label}
      aria-pressed={active}
      disabled={disabled}
      // The text keeps the focus: a button that took it handed it back only at the next frame, so a
      // key typed at once (Enter after Bold) went to the button instead and was lost.
      onMouseDown={(e) => e.preventDefault()}
      onClick={run}
      className="h-8 w-8"
    >
      {icon}
    </Button>
  );
  return (
    <div className="flex flex-wrap items-center gap-0.5 border-b border-border p-1">
      <select
        aria-label="Text style"
        className={`${INPUT} h-8 w-36`}
        value={state.level ? String(state.level) : "p"}
        onChange={(e) =>
          e.target.value === "p"
            ? chain().setParagraph().run()
            : chain()
                .setHeading({ level: Number(e.target.value) as 1 | 2 | 3 })
                .run()
        }
      >
        {STYLES.map(([v, l]) => (
          <option key={v} value={v}>
            {l}
          </option>
        ))}
      </select>
      {tool("Bold", <Bold size={15} />, () => chain().toggleBold().run(), state.bold)}
      {tool("Italic", <Italic size={15} />, () => chain().toggleItalic().run(), state.italic)}
      {tool("Underline", <Underline size={15} />, () => chain().toggleUnderline().run(), state.underline)}
      {tool("Strikethrough", <Strikethrough size={15} />, () => chain().toggleStrike().run(), state.strike)}
      {tool("Bullet list", <List size={15} />, () => chain().toggleBulletList().run(), state.bullet)}
      {tool("Numbered list", <ListOrdered size={15} />, () => chain().toggleOrderedList().run(), state.ordered)}
      {tool("Indent", <Indent size={15} />, () => chain().sinkListItem("listItem").run())}
      {tool("Outdent", <Outdent size={15} />, () => chain().liftListItem("listItem").run())}
      {tool("Insert link", <Link2 size={15} />, onLink)}
      {tool("Undo", <Undo2 size={15} />, () => chain().undo().run(), false, !state.canUndo)}
      {tool("Redo", <Redo2 size={15} />, () => chain().redo().run(), false, !state.canRedo)}
    </div>
  );
}

export function RichTextEditor({ editor, label, error }: { editor: Editor | null; label: string; error?: string }) {
  const [linking, setLinking] = useState(false);
  return (
    <div className="flex flex-col gap-1" data-testid={`editor-${label}`}>
      <span className="text-sm font-medium">{label}</span>
      <div className={`rounded-md border ${error ? "border-red-500" : "border-border"} bg-background`}>
        {editor ? <Toolbar editor={editor} onLink={() => setLinking(true)} /> : null}
        <EditorContent editor={editor} />
      </div>
      <FieldError text={error} />
      {linking && editor ? <LinkDialog editor={editor} onClose={() => setLinking(false)} /> : null}
    </div>
  );
}
