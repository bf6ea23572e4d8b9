// A read-only snippet in the editor's theme and highlighting (code in AI answers).
import { Compartment, EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { defaultHighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { oneDark } from "@codemirror/theme-one-dark";
import { styleNonce } from "@/native/style-nonce";
import { loadLanguage } from "./languages";

const small = EditorView.theme({ "&": { fontSize: "12px" } });

export function createCodeBlock(parent: HTMLElement, code: string, language: string): { destroy(): void } {
  const nonce = styleNonce();
  const lang = new Compartment();
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: code,
      extensions: [
        nonce ? EditorView.cspNonce.of(nonce) : [],
        EditorState.readOnly.of(true),
        EditorView.editable.of(false),
        syntaxHighlighting(defaultHighlightStyle, { fallback: true }),
        oneDark,
        small,
        lang.of([]),
      ],
    }),
  });
  let gone = false;
  void loadLanguage(language).then(
    (ext) => {
      if (!gone) view.dispatch({ effects: lang.reconfigure(ext) });
    },
    () => {},
  );
  return {
    destroy() {
      gone = true;
      view.destroy();
    },
  };
}
