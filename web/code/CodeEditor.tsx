// One file in the editor: builds the editor for the file's session or saver state and keeps the
// review markers, read-only mode and reloaded text in step.
import { useEffect, useRef } from "react";
import type { CollabSession } from "./collab";
import { createEditor, type Editor } from "./editor/create";
import type { LineMarker } from "./editor/markers";
import type { Problem } from "./editor/problems";
import type { OpenFile } from "./open-files";

interface Props {
  path: string;
  state: OpenFile;
  session: CollabSession | null;
  readOnly: boolean;
  markers: LineMarker[];
  onEdit(text: string): void;
  onSave(): void;
  onProblems(p: Problem[]): void;
  onGlyph(line: number): void;
  onContext(r: { startLine: number; endLine: number; x: number; y: number; text: string }): void;
  editorRef?: (e: Editor | null) => void;
}

export function CodeEditor(p: Props) {
  const host = useRef<HTMLDivElement>(null);
  const ed = useRef<Editor | null>(null);
  const latest = useRef(p);
  latest.current = p;

  useEffect(() => {
    if (!host.current) return;
    const e = createEditor({
      parent: host.current,
      language: p.state.language,
      readOnly: p.readOnly,
      session: p.session,
      content: p.state.content,
      onChange: (t) => latest.current.onEdit(t),
      onSave: () => latest.current.onSave(),
      onProblems: (x) => latest.current.onProblems(x),
      onGlyph: (l) => latest.current.onGlyph(l),
      onContext: (r) => {
        const doc = e.view.state.doc;
        const text = doc.sliceString(doc.line(r.startLine).from, doc.line(r.endLine).to);
        latest.current.onContext({ ...r, text });
      },
    });
    ed.current = e;
    latest.current.onProblems([]);
    latest.current.editorRef?.(e);
    return () => {
      latest.current.editorRef?.(null);
      ed.current = null;
      e.destroy();
    };
    // A new editor per file and per session; the rest is applied below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [p.path, p.session]);

  useEffect(() => ed.current?.setReadOnly(p.readOnly), [p.readOnly]);
  useEffect(() => ed.current?.setMarkers(p.markers), [p.markers]);
  useEffect(() => {
    if (!p.session) ed.current?.setText(p.state.content);
  }, [p.state.content, p.session]);

  return <div ref={host} data-testid="code-editor" data-path={p.path} className="h-full min-h-0 overflow-hidden" />;
}
