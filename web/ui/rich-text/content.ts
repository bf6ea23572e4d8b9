// Markup reaches an editor only through the editor's own parser, from sanitised nodes: never through
// innerHTML, which would load images and run handlers of a template or a draft in the app's origin.
import { DOMParser as SchemaParser } from "@tiptap/pm/model";
import type { Editor } from "@tiptap/react";
import { sanitizeToFragment } from "@/files/sanitize";

export function setEditorHtml(editor: Editor, html: string, emitUpdate: boolean): void {
  const box = document.createElement("div");
  box.append(sanitizeToFragment(html));
  const doc = SchemaParser.fromSchema(editor.schema).parse(box);
  editor.commands.setContent(doc, { emitUpdate });
}
