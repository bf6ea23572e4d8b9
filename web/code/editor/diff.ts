// The side-by-side diff: two read-only editors in the editor's dark theme and the file's language.
import { EditorState, type Extension } from "@codemirror/state";
import { EditorView, lineNumbers } from "@codemirror/view";
import { defaultHighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { oneDark } from "@codemirror/theme-one-dark";
import { MergeView } from "@codemirror/merge";
import { styleNonce } from "@/native/style-nonce";

const size = EditorView.theme({
  "&": { fontSize: "13px" },
  ".cm-scroller": { fontFamily: "ui-monospace, SFMono-Regular, Menlo, Consolas, monospace" },
});

export function createDiff(parent: HTMLElement, base: string, head: string, language: Extension): MergeView {
  const nonce = styleNonce();
  const side = (doc: string) => ({
    doc,
    extensions: [
      nonce ? EditorView.cspNonce.of(nonce) : [],
      lineNumbers(),
      EditorState.readOnly.of(true),
      EditorView.editable.of(false),
      EditorState.tabSize.of(2),
      syntaxHighlighting(defaultHighlightStyle, { fallback: true }),
      oneDark,
      size,
      language,
    ],
  });
  return new MergeView({ a: side(base), b: side(head), parent, collapseUnchanged: { margin: 3, minSize: 8 } });
}
