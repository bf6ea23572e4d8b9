// A code block in a message: file name, line numbers, highlighted code cut to 10 lines, copy and
// download. The highlighter's HTML is limited to spans with classes before it is inserted.
import { useEffect, useState } from "react";
import type { HLJSApi } from "highlight.js";
import { Check, Copy, Download } from "lucide-react";
import { copyText } from "@/native/clipboard";
import { saveFile } from "@/desktop/save-file";
import { highlightHtml, loadHighlighter } from "./highlight";
import { SNIPPET_CUT, snippetFileName } from "./snippet";
import "./hljs.css";

let ready: HLJSApi | null = null;

export function SnippetBlock({ lang, title, code }: { lang: string; title: string; code: string }) {
  const [hljs, setHljs] = useState<HLJSApi | null>(ready);
  const [all, setAll] = useState(false);
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (hljs) return;
    let live = true;
    loadHighlighter()
      .then((h) => {
        ready = h;
        if (live) setHljs(h);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [hljs]);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(t);
  }, [copied]);

  const lines = code.split("\n");
  const cut = lines.length > SNIPPET_CUT && !all;
  const shown = cut ? lines.slice(0, SNIPPET_CUT).join("\n") : code;
  const name = snippetFileName(title, lang);
  return (
    <div data-testid="snippet" className="my-1 overflow-hidden rounded-md border border-border bg-surface-elevated text-sm">
      <div className="flex items-center gap-2 border-b border-border px-3 py-1 text-xs text-text-secondary">
        <span data-testid="snippet-name" className="flex-1 truncate font-medium">
          {name}
        </span>
        <button
          type="button"
          aria-label="Copy code"
          className="inline-flex items-center gap-1 hover:text-text"
          onClick={() => void copyText(code).then(() => setCopied(true))}
        >
          {copied ? <Check size={14} /> : <Copy size={14} />}
          {copied ? "Copied" : "Copy code"}
        </button>
        <button
          type="button"
          aria-label="Download"
          className="inline-flex items-center gap-1 hover:text-text"
          onClick={() => void saveFile(new Blob([code], { type: "text/plain;charset=utf-8" }), name)}
        >
          <Download size={14} />
        </button>
      </div>
      <div className="flex overflow-x-auto font-mono text-xs leading-5">
        <div aria-hidden className="select-none border-r border-border px-2 text-right text-text-muted">
          {shown.split("\n").map((_, i) => (
            <div key={i}>{i + 1}</div>
          ))}
        </div>
        <pre className="hljs flex-1 px-3 whitespace-pre">
          <code data-testid="snippet-code" dangerouslySetInnerHTML={{ __html: highlightHtml(hljs, shown, lang) }} />
        </pre>
      </div>
      {lines.length > SNIPPET_CUT && (
        <button type="button" className="w-full border-t border-border py-1 text-xs text-primary" onClick={() => setAll((v) => !v)}>
          {all ? "Show less" : `Show All (${lines.length} lines)`}
        </button>
      )}
    </div>
  );
}
