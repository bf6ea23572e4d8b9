// The code editor: dark theme, minimap, size 13, tab size 2, no wrapping, whitespace marked in the
// selection, review markers, the language on demand with its services, and either the shared text
// (collaboration) or plain local editing with its own history.
import { autocompletion, closeBrackets, closeBracketsKeymap, completionKeymap } from "@codemirror/autocomplete";
import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { bracketMatching, foldGutter, indentOnInput, indentUnit, syntaxHighlighting, defaultHighlightStyle } from "@codemirror/language";
import { linter, lintGutter, type Diagnostic } from "@codemirror/lint";
import { highlightSelectionMatches, searchKeymap } from "@codemirror/search";
import { Compartment, EditorState, type Extension } from "@codemirror/state";
import { oneDark } from "@codemirror/theme-one-dark";
import { drawSelection, EditorView, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers, rectangularSelection } from "@codemirror/view";
import { yCollab } from "y-codemirror.next";
import { styleNonce } from "@/native/style-nonce";
import type { CollabSession } from "../collab";
import { loadLanguage } from "./languages";
import { minimap } from "./minimap";
import { reviewMarkers, setMarkers, type LineMarker } from "./markers";
import { problemSource, toProblems, type Problem } from "./problems";
import { remoteSelections } from "./remote-selections";
import { selectionWhitespace } from "./selection-whitespace";
import { typedOverSelection } from "./typed-over-selection";

export interface EditorOptions {
  parent: HTMLElement;
  language: string;
  readOnly: boolean;
  /** The shared text to edit; without it the editor starts from `content`. */
  session?: CollabSession | null;
  content?: string;
  onChange?(text: string): void;
  onSave?(): void;
  onProblems?(p: Problem[]): void;
  onGlyph?(line: number): void;
  /** The context menu on the selected lines: first and last line and the mouse position. */
  onContext?(range: { startLine: number; endLine: number; x: number; y: number }): void;
}

export interface Editor {
  view: EditorView;
  setReadOnly(on: boolean): void;
  setMarkers(m: LineMarker[]): void;
  /** Replaces the text (a reload of a file edited without collaboration). */
  setText(text: string): void;
  selectedLines(): { startLine: number; endLine: number };
  destroy(): void;
}

const size = EditorView.theme({
  "&": { fontSize: "13px", height: "100%" },
  ".cm-scroller": { fontFamily: "ui-monospace, SFMono-Regular, Menlo, Consolas, monospace" },
});

export function createEditor(o: EditorOptions): Editor {
  const readOnly = new Compartment();
  const language = new Compartment();
  const services = new Compartment();
  const nonce = styleNonce();
  let applyingText = false;
  const extensions: Extension[] = [
    nonce ? EditorView.cspNonce.of(nonce) : [],
    lineNumbers(),
    reviewMarkers((line) => o.onGlyph?.(line)),
    foldGutter(),
    highlightActiveLineGutter(),
    drawSelection(),
    rectangularSelection(),
    highlightActiveLine(),
    indentOnInput(),
    bracketMatching(),
    closeBrackets(),
    // Completion waits for a pause in typing: scanning a large file's names at every key would lag.
    autocompletion({ activateOnTypingDelay: 250 }),
    highlightSelectionMatches(),
    selectionWhitespace,
    typedOverSelection,
    EditorState.tabSize.of(2),
    indentUnit.of("  "),
    syntaxHighlighting(defaultHighlightStyle, { fallback: true }),
    oneDark,
    size,
    minimap,
    keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...searchKeymap, ...completionKeymap, indentWithTab, ...(o.session ? [] : historyKeymap)]),
    readOnly.of([EditorState.readOnly.of(o.readOnly), EditorView.editable.of(!o.readOnly)]),
    language.of([]),
    services.of([]),
    EditorView.updateListener.of((u) => {
      // The shared text is the state of a collaborative file: only REST files need the whole text.
      if (u.docChanged && !applyingText && !o.session) o.onChange?.(u.state.doc.toString());
    }),
  ];
  if (o.session) {
    extensions.push(yCollab(o.session.text, null, { undoManager: o.session.undo }), remoteSelections(o.session.text, o.session.provider.awareness));
  } else {
    extensions.push(history());
  }
  const view = new EditorView({
    parent: o.parent,
    state: EditorState.create({ doc: o.session ? o.session.text.toString() : (o.content ?? ""), extensions }),
  });

  let alive = true;
  let lastProblems = "[]";
  void loadLanguage(o.language)
    .then((ext) => {
      if (!alive) return;
      const source = problemSource(o.language);
      const lint = source
        ? [
            lintGutter(),
            linter(
              (v): Diagnostic[] => {
                const ds = source(v);
                // Only a changed list goes out: each one re-renders the workspace view.
                const problems = toProblems(v, ds);
                const key = JSON.stringify(problems);
                if (key !== lastProblems) {
                  lastProblems = key;
                  o.onProblems?.(problems);
                }
                return ds;
              },
              { delay: 750 },
            ),
          ]
        : [];
      view.dispatch({ effects: [language.reconfigure(ext), services.reconfigure(lint)] });
    })
    .catch(() => {
      /* colouring is optional: the text stays editable */
    });

  // The page cancels Ctrl+S and the context menu in the capture phase, and CodeMirror skips
  // events already cancelled: these plain listeners still see them.
  const onKey = (e: KeyboardEvent) => {
    if ((e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === "s") {
      e.preventDefault();
      o.onSave?.();
    }
  };
  const lines = () => {
    const sel = view.state.selection.main;
    const doc = view.state.doc;
    const start = doc.lineAt(sel.from).number;
    // A selection ending at the start of a line does not take that line.
    let end = doc.lineAt(sel.to).number;
    if (end > start && doc.line(end).from === sel.to) end -= 1;
    return { startLine: start, endLine: end };
  };
  const onMenu = (e: MouseEvent) => {
    if (!o.onContext) return;
    e.preventDefault();
    const sel = view.state.selection.main;
    if (sel.empty) {
      const pos = view.posAtCoords({ x: e.clientX, y: e.clientY });
      if (pos !== null) view.dispatch({ selection: { anchor: pos } });
    }
    o.onContext({ ...lines(), x: e.clientX, y: e.clientY });
  };
  view.dom.addEventListener("keydown", onKey);
  view.dom.addEventListener("contextmenu", onMenu);

  return {
    view,
    setReadOnly: (on) => view.dispatch({ effects: readOnly.reconfigure([EditorState.readOnly.of(on), EditorView.editable.of(!on)]) }),
    setMarkers: (m) => view.dispatch({ effects: setMarkers.of(m) }),
    setText: (text) => {
      if (text === view.state.doc.toString()) return;
      applyingText = true;
      try {
        view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
      } finally {
        applyingText = false;
      }
    },
    selectedLines: lines,
    destroy: () => {
      alive = false;
      view.dom.removeEventListener("keydown", onKey);
      view.dom.removeEventListener("contextmenu", onMenu);
      view.destroy();
    },
  };
}
