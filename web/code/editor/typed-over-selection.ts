import { EditorView } from "@codemirror/view";

// Typing over a selection that spans differently coloured tokens lets the browser's own editing
// rebuild the markup with inline styles, which the page's policy refuses. The replacement goes
// through the editor's state instead, offered to the input handlers first (closing brackets wrap
// the selection as before).
export const typedOverSelection = EditorView.domEventHandlers({
  beforeinput(e, view) {
    if (e.inputType !== "insertText" || !e.data || view.composing || view.state.readOnly) return false;
    const { ranges, main } = view.state.selection;
    if (ranges.every((r) => r.empty)) return false;
    e.preventDefault();
    const text = e.data;
    const plain = () => view.state.update(view.state.replaceSelection(text), { userEvent: "input.type", scrollIntoView: true });
    const handled = view.state.facet(EditorView.inputHandler).some((h) => h(view, main.from, main.to, text, plain));
    if (!handled) view.dispatch(plain());
    return true;
  },
});
