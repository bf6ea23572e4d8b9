// Word documents, HTML, CSV and sheets rendered inside the interface. Text kinds and files above
// 50 MB show the service's text preview without downloading anything.
import { useEffect, useRef } from "react";
import { openExternal } from "@/native/opener";
import { Spinner } from "@/ui/misc";
import { fetchFileBlob, type StoredFile } from "./api";
import { RENDER_LIMIT_BYTES, renderKind } from "./kinds";
import { useLoaded } from "./object-url";
import { openableHref } from "./sanitize";
import type { PreviewTable } from "./table";
import type { Rendered } from "./render";
import "./document.css";

export const DOCUMENT_EMPTY = "Preview isn't available for this document yet — download it to view.";
export const DOCUMENT_FAILED = "Couldn't render this document — download it to view.";

export function TextPreview({ text, empty = DOCUMENT_EMPTY }: { text?: string | null; empty?: string }) {
  if (!text) return <p className="p-4 text-sm text-text-muted">{empty}</p>;
  return (
    <pre data-testid="text-preview" className="whitespace-pre-wrap break-words p-4 font-mono text-xs text-text">
      {text.slice(0, 20_000)}
    </pre>
  );
}

function HtmlDocument({ fragment }: { fragment: DocumentFragment }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = box.current;
    if (!el) return;
    el.replaceChildren(fragment.cloneNode(true));
  }, [fragment]);
  // Every link click stays in the app: kept links open in the system's browser, others do nothing.
  const onClick = (e: React.MouseEvent) => {
    if (!(e.target as Element).closest?.("a")) return;
    e.preventDefault();
    const href = openableHref(e.target);
    if (href) void openExternal(href);
  };
  return <div ref={box} data-testid="document-html" className="corvanta-document p-4" onClick={onClick} />;
}

export function TableView({ table, note }: { table: PreviewTable; note?: string }) {
  return (
    <div data-testid="document-table" className="flex flex-col gap-2 p-2">
      {note ? <p className="text-xs text-text-muted">{note}</p> : null}
      <div className="overflow-auto">
        <table className="border-collapse text-xs">
          <thead>
            <tr>
              {table.header.map((h, i) => (
                <th key={i} className="sticky top-0 border border-border bg-surface-elevated px-2 py-1 text-left font-semibold">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {table.rows.map((r, i) => (
              <tr key={i}>
                {r.map((c, j) => (
                  <td key={j} className="border border-border px-2 py-1 align-top">
                    {c}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}

export function DocumentRenderer({ file }: { file: StoredFile }) {
  const textPreview = file.metadata?.textPreview ?? null;
  const skip = renderKind(file) === "text" || file.size > RENDER_LIMIT_BYTES;
  const result = useLoaded<Rendered>(skip ? null : `${file.id}:${file.version ?? ""}`, async (signal) => {
    const [{ renderDocument }, blob] = await Promise.all([import("./render"), fetchFileBlob(file.id, signal)]);
    return renderDocument(file, blob, signal);
  });
  if (skip) return <TextPreview text={textPreview} />;
  if (result.loading) return <Spinner label="Rendering document" />;
  if (result.error) return <TextPreview text={textPreview} empty={DOCUMENT_FAILED} />;
  const r = result.value;
  if (!r || r.kind === "empty") return <TextPreview text={textPreview} />;
  if (r.kind === "html") return <HtmlDocument fragment={r.fragment} />;
  return <TableView table={r.table} note={r.note} />;
}
