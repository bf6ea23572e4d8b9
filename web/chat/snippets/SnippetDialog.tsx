// "Share a Code Snippet": title, language (detected unless picked), code, and a comment.
import { useEffect, useMemo, useState } from "react";
import { Smile } from "lucide-react";
import { Dialog } from "@/ui/dialog";
import { Button } from "@/ui/button";
import { encodeMentions, type Candidate } from "../markup/mentions";
import { EMOJI_PALETTE } from "../composer/format";
import { LANGUAGES, labelOf } from "./languages";
import { detectLanguage, snippetMessage } from "./snippet";
import { autoLanguage, loadHighlighter } from "./highlight";

const CODE_PLACEHOLDER = "function greet(name) {\n  return `Hello, ${name}!`;\n}";

export function SnippetDialog({
  open,
  onOpenChange,
  members,
  onShare,
}: {
  open: boolean;
  onOpenChange(open: boolean): void;
  members: Candidate[];
  onShare(message: string): void | Promise<void>;
}) {
  const [title, setTitle] = useState("");
  const [code, setCode] = useState("");
  const [comment, setComment] = useState("");
  const [picked, setPicked] = useState<string | null>(null);
  const [detected, setDetected] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const [pickerOpen, setPickerOpen] = useState(false);
  const [emojiOpen, setEmojiOpen] = useState(false);

  useEffect(() => {
    if (!open) {
      setTitle("");
      setCode("");
      setComment("");
      setPicked(null);
      setDetected(null);
      setSearch("");
    }
  }, [open]);

  useEffect(() => {
    let live = true;
    const quick = detectLanguage(code, () => null);
    if (quick || code.replace(/\s/g, "").length < 4) {
      setDetected(quick);
      return;
    }
    loadHighlighter()
      .then((h) => live && setDetected(detectLanguage(code, (c) => autoLanguage(h, c))))
      .catch(() => live && setDetected(null));
    return () => {
      live = false;
    };
  }, [code]);

  const lang = picked ?? detected ?? "";
  const shown = picked !== null ? labelOf(picked) : detected ? `Auto-Detect (${labelOf(detected)})` : "Auto-Detect";
  const filtered = useMemo(() => LANGUAGES.filter((l) => l.label.toLowerCase().includes(search.toLowerCase())), [search]);

  return (
    <Dialog open={open} onOpenChange={onOpenChange} title="Share a Code Snippet" className="w-[min(92vw,40rem)]">
      <div className="space-y-3 text-sm">
        <div className="flex gap-2">
          <input
            aria-label="Title"
            placeholder="Enter title"
            value={title}
            onChange={(e) => setTitle(e.target.value)}
            className="h-9 flex-1 rounded-md border border-border bg-background px-2"
          />
          <div className="relative">
            <button
              type="button"
              aria-label="Language"
              data-testid="snippet-language"
              className="h-9 min-w-40 rounded-md border border-border bg-background px-2 text-left"
              onClick={() => setPickerOpen((v) => !v)}
            >
              {shown}
            </button>
            {pickerOpen && (
              <div className="absolute right-0 z-10 mt-1 w-56 rounded-md border border-border bg-surface p-1 shadow-lg">
                <input
                  aria-label="Search"
                  placeholder="Search"
                  value={search}
                  onChange={(e) => setSearch(e.target.value)}
                  className="mb-1 h-8 w-full rounded border border-border bg-background px-2"
                />
                <ul className="max-h-56 overflow-y-auto" role="listbox" aria-label="Languages">
                  <li
                    role="option"
                    aria-selected={picked === null}
                    className="cursor-pointer rounded px-2 py-1 hover:bg-surface-elevated"
                    onClick={() => (setPicked(null), setPickerOpen(false))}
                  >
                    Auto-Detect
                  </li>
                  {filtered.map((l) => (
                    <li
                      key={l.label}
                      role="option"
                      aria-selected={picked === l.value}
                      className="cursor-pointer rounded px-2 py-1 hover:bg-surface-elevated"
                      onClick={() => (setPicked(l.value), setPickerOpen(false))}
                    >
                      {l.label}
                    </li>
                  ))}
                  {filtered.length === 0 && <li className="px-2 py-1 text-text-muted">No languages match.</li>}
                </ul>
              </div>
            )}
          </div>
        </div>
        <textarea
          aria-label="Code"
          placeholder={CODE_PLACEHOLDER}
          value={code}
          rows={10}
          spellCheck={false}
          onChange={(e) => setCode(e.target.value)}
          onKeyDown={(e) => {
            if (e.key !== "Tab") return;
            e.preventDefault();
            const el = e.currentTarget;
            const at = el.selectionStart;
            const next = code.slice(0, at) + "  " + code.slice(el.selectionEnd);
            setCode(next);
            requestAnimationFrame(() => el.setSelectionRange(at + 2, at + 2));
          }}
          className="w-full rounded-md border border-border bg-background p-2 font-mono text-xs"
        />
        <div className="relative flex gap-2">
          <input
            aria-label="Comment"
            placeholder="Your comments go here..."
            value={comment}
            onChange={(e) => setComment(e.target.value)}
            className="h-9 flex-1 rounded-md border border-border bg-background px-2"
          />
          <button
            type="button"
            aria-label="Insert emoji"
            className="inline-flex h-9 w-9 items-center justify-center rounded hover:bg-surface-elevated"
            onClick={() => setEmojiOpen((v) => !v)}
          >
            <Smile size={16} />
          </button>
          {emojiOpen && (
            <div className="absolute bottom-full right-0 z-10 mb-1 grid w-64 grid-cols-8 gap-1 rounded-md border border-border bg-surface p-2 shadow-lg">
              {EMOJI_PALETTE.map((e) => (
                <button
                  key={e}
                  type="button"
                  className="rounded text-lg hover:bg-surface-elevated"
                  onClick={() => (setComment((c) => c + e), setEmojiOpen(false))}
                >
                  {e}
                </button>
              ))}
            </div>
          )}
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={!code.trim()} onClick={() => void onShare(snippetMessage(encodeMentions(comment.trim(), members), lang, title, code))}>
            Share
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
