// The message composer: a text area with an overlay that draws the markup's tokens in place (the
// text area's own text is transparent, so both must share font, padding, wrap and scroll), the
// draft behind the typing, the typing indicator, mention and slash lists, formatting, emoji,
// attach and paste, and the quote bar.
import { memo, useEffect, useLayoutEffect, useRef, useState, type ClipboardEvent, type KeyboardEvent, type ReactNode } from "react";
import { Bold, Code2, Italic, List, Paperclip, Send, Smile, Strikethrough, X } from "lucide-react";
import { encodeMentions, type Candidate } from "../markup/mentions";
import { parseInline, type Inline } from "../markup/parse";
import { drafts } from "../keep";
import { EMOJI_PALETTE, mentionMatches, mentionQuery, slashMatches, toggleFormat } from "./format";
import { SnippetDialog } from "../snippets/SnippetDialog";

export interface Quote {
  author: string;
  content: string;
}

export interface ComposerProps {
  placeholder?: string;
  draftKey?: string | null;
  channelId: string;
  members: Candidate[];
  sending?: boolean;
  disabled?: boolean;
  /** Receives the encoded text; "refused" puts the text (and the quote) back. */
  onSend(text: string): Promise<"sent" | "queued" | "refused"> | void;
  onAttach?: (file: File) => void;
  /** Files wait to go with the next message, which may then have no text. */
  hasAttachments?: boolean;
  quote?: Quote | null;
  onCancelQuote?: () => void;
  /** Restores a quote the send gave back. */
  onRestoreQuote?: () => void;
  onTyping?: (isTyping: boolean) => void;
}

const TYPING_IDLE_MS = 2500;
// Shared by the text area and its overlay: any difference here makes the caret drift.
const TEXT_BOX = "px-3 py-2 text-sm leading-6 font-sans whitespace-pre-wrap break-words [overflow-wrap:anywhere]";

function overlayInline(tokens: Inline[], key = ""): ReactNode[] {
  return tokens.map((t, i) => {
    const k = key + i;
    const marker = (m: string) => <span className="text-text-muted">{m}</span>;
    switch (t.t) {
      case "text":
        return t.text;
      case "code":
        return (
          <span key={k} className="bg-surface-elevated font-[inherit] text-primary">
            {t.raw}
          </span>
        );
      case "strong":
      case "strongEm":
        return (
          <span key={k} className="[-webkit-text-stroke:0.3px_currentColor]">
            {marker(t.marker)}
            {overlayInline(t.children, k + ".")}
            {marker(t.marker)}
          </span>
        );
      case "em":
        return (
          <span key={k} className="text-text-secondary">
            {marker(t.marker)}
            {overlayInline(t.children, k + ".")}
            {marker(t.marker)}
          </span>
        );
      case "strike":
        return (
          <span key={k} className="line-through">
            {marker(t.marker)}
            {overlayInline(t.children, k + ".")}
            {marker(t.marker)}
          </span>
        );
      case "link":
        return (
          <span key={k} className="text-primary">
            {t.raw}
          </span>
        );
      case "url":
        return (
          <span key={k} className="text-primary">
            {t.url}
          </span>
        );
      case "mention":
      case "atName":
        return (
          <span key={k} className="bg-primary-subtle text-on-primary-subtle">
            {t.raw}
          </span>
        );
    }
  });
}

// Decorations here are chosen for layout cost as much as looks: every keystroke lays out the whole
// paragraph, and shadows, rounded backgrounds or a span per plain run multiply that cost; a stroke
// thickens bold text without changing glyph widths (a heavier weight would move the caret).
// One paragraph of the overlay; unchanged paragraphs keep their elements while typing elsewhere.
const OverlayChunk = memo(function OverlayChunk({ text }: { text: string }) {
  return <>{overlayInline(parseInline(text))}</>;
});

/** The overlay's content: the same characters as the text, tokens coloured, fences kept. */
export function Overlay({ text }: { text: string }) {
  const parts = text.split("```");
  return (
    <>
      {parts.map((part, i) =>
        i % 2 === 1 ? (
          <span key={i} className="text-primary">
            <span className="text-text-muted">```</span>
            {part}
            {i < parts.length - 1 || text.endsWith("```") ? <span className="text-text-muted">```</span> : null}
          </span>
        ) : (
          <span key={i}>
            {part.split(/(\n[ \t]*\n)/).map((chunk, j) => (
              <OverlayChunk key={j} text={chunk} />
            ))}
          </span>
        ),
      )}
      {/* a trailing line break needs a character after it to take its height */}
      {text.endsWith("\n") ? " " : null}
    </>
  );
}

export function Composer(p: ComposerProps) {
  const [text, setText] = useState(() => (p.draftKey ? drafts.get(p.draftKey) : ""));
  const [caret, setCaret] = useState(0);
  const [active, setActive] = useState(0);
  const [emojiOpen, setEmojiOpen] = useState(false);
  const [snippetOpen, setSnippetOpen] = useState(false);
  const area = useRef<HTMLTextAreaElement>(null);
  const overlay = useRef<HTMLDivElement>(null);
  const file = useRef<HTMLInputElement>(null);
  const typingSent = useRef(false);
  const typingTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const onTyping = useRef(p.onTyping);
  onTyping.current = p.onTyping;

  const stopTyping = () => {
    if (typingTimer.current) clearTimeout(typingTimer.current);
    typingTimer.current = null;
    if (typingSent.current) onTyping.current?.(false);
    typingSent.current = false;
  };

  // A new key: write what is waiting, stop typing, and show that key's draft.
  useEffect(() => {
    setText(p.draftKey ? drafts.get(p.draftKey) : "");
    return () => {
      void drafts.flush();
      stopTyping();
    };
  }, [p.draftKey, p.channelId]);

  // The drafts of this user may arrive after the page: show them once loaded.
  useEffect(
    () =>
      drafts.subscribe(() => {
        if (!p.draftKey) return;
        setText((cur) => (cur ? cur : drafts.get(p.draftKey!)));
      }),
    [p.draftKey],
  );

  // The overlay, in the flow, gives the box its height and the text area fills it: a keystroke never
  // forces a layout by collapsing and measuring the text area; only the overlay's scroll follows.
  useLayoutEffect(() => {
    const el = area.current;
    if (el && overlay.current && overlay.current.scrollTop !== el.scrollTop) overlay.current.scrollTop = el.scrollTop;
  }, [text]);

  const change = (value: string, caretAt?: number) => {
    setText(value);
    if (p.draftKey) drafts.set(p.draftKey, value);
    if (!value) stopTyping();
    else {
      if (!typingSent.current) {
        typingSent.current = true;
        onTyping.current?.(true);
      }
      if (typingTimer.current) clearTimeout(typingTimer.current);
      typingTimer.current = setTimeout(stopTyping, TYPING_IDLE_MS);
    }
    if (caretAt !== undefined) {
      setCaret(caretAt);
      requestAnimationFrame(() => {
        area.current?.focus();
        area.current?.setSelectionRange(caretAt, caretAt);
      });
    }
  };

  const mentionQ = mentionQuery(text.slice(0, caret));
  const mentionList = mentionQ === null ? [] : mentionMatches(p.members, mentionQ);
  const slashList = slashMatches(text) ?? [];
  const listOpen = mentionList.length > 0 || slashList.length > 0;

  const send = async () => {
    const raw = text.trim();
    if ((!raw && !p.hasAttachments) || p.disabled || p.sending) return;
    const encoded = encodeMentions(raw, p.members);
    if (!encoded && !p.hasAttachments) return;
    const keep = text;
    setText("");
    if (p.draftKey) drafts.remove(p.draftKey);
    stopTyping();
    const outcome = await p.onSend(encoded);
    if (outcome === "refused") {
      setText(keep);
      if (p.draftKey) {
        drafts.set(p.draftKey, keep);
        void drafts.flush();
      }
      p.onRestoreQuote?.();
    }
  };

  const pickMention = (name: string) => {
    const before = text.slice(0, caret).replace(/@[A-Za-z0-9_.-]*$/, "@" + name + " ");
    change(before + text.slice(caret), before.length);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (listOpen) {
      const n = mentionList.length || slashList.length;
      if (e.key === "ArrowDown" || e.key === "ArrowUp") {
        e.preventDefault();
        setActive((a) => (a + (e.key === "ArrowDown" ? 1 : n - 1)) % n);
        return;
      }
      if (e.key === "Enter" || e.key === "Tab") {
        e.preventDefault();
        if (mentionList.length) pickMention(mentionList[active % n]!.name);
        else {
          const cmd = slashList[active % n]!.name + " ";
          change(cmd, cmd.length);
        }
        setActive(0);
        return;
      }
      if (e.key === "Escape") {
        e.preventDefault();
        if (mentionList.length) change(text.slice(0, caret) + " " + text.slice(caret), caret + 1);
        else change(" " + text, caret + 1);
        return;
      }
    }
    if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      void send();
    }
  };

  const format = (marker: string) => {
    const el = area.current;
    if (!el) return;
    const out = toggleFormat(text, el.selectionStart, el.selectionEnd, marker);
    change(out.text);
    requestAnimationFrame(() => {
      el.focus();
      el.setSelectionRange(out.start, out.end);
    });
  };

  const insertAtCaret = (s: string) => {
    const el = area.current;
    const at = el ? el.selectionStart : text.length;
    const end = el ? el.selectionEnd : text.length;
    change(text.slice(0, at) + s + text.slice(end), at + s.length);
  };

  const onPaste = (e: ClipboardEvent<HTMLTextAreaElement>) => {
    const files = [...e.clipboardData.files];
    if (!files.length || !p.onAttach) return;
    e.preventDefault();
    for (const f of files) p.onAttach(f);
  };

  const tool = "inline-flex h-7 w-7 items-center justify-center rounded hover:bg-surface-elevated disabled:opacity-50";
  return (
    <div className="border-t border-border bg-surface px-3 py-2" data-testid="composer">
      {p.quote && (
        <div className="mb-2 flex items-start gap-2 rounded border-l-2 border-primary bg-surface-elevated px-2 py-1 text-xs" data-testid="quote-bar">
          <div className="min-w-0 flex-1">
            <div className="font-medium">Replying to {p.quote.author}</div>
            <div className="truncate text-text-muted">{p.quote.content || "Attachment"}</div>
          </div>
          <button type="button" aria-label="Cancel reply" className={tool} onClick={p.onCancelQuote}>
            <X size={14} />
          </button>
        </div>
      )}
      <div className="relative">
        {listOpen && (
          <ul
            role="listbox"
            aria-label={mentionList.length ? "Mention" : "Slash commands"}
            className="absolute bottom-full left-0 z-10 mb-1 w-72 overflow-hidden rounded-md border border-border bg-surface shadow-lg text-sm"
          >
            {slashList.length > 0 && !mentionList.length && <li className="px-3 py-1 text-xs text-text-muted">Slash commands</li>}
            {mentionList.length
              ? mentionList.map((m, i) => (
                  <li
                    key={m.id}
                    role="option"
                    aria-selected={i === active % mentionList.length}
                    className={`cursor-pointer px-3 py-1 ${i === active % mentionList.length ? "bg-primary-subtle" : ""}`}
                    onMouseDown={(e) => (e.preventDefault(), pickMention(m.name))}
                  >
                    {m.name}
                  </li>
                ))
              : slashList.map((c, i) => (
                  <li
                    key={c.name}
                    role="option"
                    aria-selected={i === active % slashList.length}
                    className={`cursor-pointer px-3 py-1 ${i === active % slashList.length ? "bg-primary-subtle" : ""}`}
                    onMouseDown={(e) => (e.preventDefault(), change(c.name + " ", c.name.length + 1))}
                  >
                    <span className="font-medium">{c.name}</span> <span className="text-text-muted">{c.description}</span>
                  </li>
                ))}
          </ul>
        )}
        <div className="relative rounded-md border border-border bg-background">
          <div
            ref={overlay}
            aria-hidden
            data-testid="composer-overlay"
            className={`pointer-events-none relative max-h-40 min-h-10 overflow-hidden text-text ${TEXT_BOX}`}
          >
            <Overlay text={text} />
          </div>
          <textarea
            ref={area}
            rows={1}
            value={text}
            disabled={p.disabled}
            placeholder={p.placeholder ?? "Message"}
            aria-label={p.placeholder ?? "Message"}
            spellCheck
            className={`absolute inset-0 block h-full w-full resize-none overflow-y-auto [scrollbar-width:none] bg-transparent text-transparent caret-[var(--text)] outline-none placeholder:text-text-muted selection:bg-primary/30 selection:text-transparent ${TEXT_BOX}`}
            onChange={(e) => {
              setCaret(e.target.selectionStart);
              setActive(0);
              change(e.target.value);
            }}
            onSelect={(e) => setCaret(e.currentTarget.selectionStart)}
            onScroll={(e) => overlay.current && (overlay.current.scrollTop = e.currentTarget.scrollTop)}
            onKeyDown={onKeyDown}
            onPaste={onPaste}
          />
        </div>
      </div>
      <div className="mt-1 flex items-center gap-1 text-text-secondary">
        <button type="button" aria-label="Bold" title="Bold" className={tool} onClick={() => format("**")} disabled={p.disabled}>
          <Bold size={15} />
        </button>
        <button type="button" aria-label="Italic" title="Italic" className={tool} onClick={() => format("*")} disabled={p.disabled}>
          <Italic size={15} />
        </button>
        <button type="button" aria-label="Strikethrough" title="Strikethrough" className={tool} onClick={() => format("~~")} disabled={p.disabled}>
          <Strikethrough size={15} />
        </button>
        <button type="button" aria-label="Code snippet" title="Code snippet" className={tool} onClick={() => setSnippetOpen(true)} disabled={p.disabled}>
          <Code2 size={15} />
        </button>
        <button type="button" aria-label="List" title="List" className={tool} onClick={() => insertAtCaret("\n- ")} disabled={p.disabled}>
          <List size={15} />
        </button>
        <div className="relative">
          <button type="button" aria-label="Insert emoji" title="Insert emoji" className={tool} onClick={() => setEmojiOpen((v) => !v)} disabled={p.disabled}>
            <Smile size={15} />
          </button>
          {emojiOpen && <EmojiPalette onPick={(e) => (insertAtCaret(e), setEmojiOpen(false))} />}
        </div>
        {p.onAttach && (
          <>
            <button type="button" aria-label="Attach file" title="Attach file" className={tool} onClick={() => file.current?.click()} disabled={p.disabled}>
              <Paperclip size={15} />
            </button>
            <input
              ref={file}
              type="file"
              className="hidden"
              onChange={(e) => {
                const f = e.target.files?.[0];
                if (f) p.onAttach?.(f);
                e.target.value = "";
              }}
            />
          </>
        )}
        {/* Wraps rather than cut: the thread panel's composer is too narrow for it on one line. */}
        <span data-testid="composer-hint" className="ml-2 min-w-0 flex-1 text-[11px] leading-tight text-text-muted">
          {p.draftKey && text.trim() ? "Draft saved" : "Enter to send · Shift + Enter for new line · @ to mention · / for commands"}
        </span>
        <button
          type="button"
          aria-label="Send"
          className={`${tool} text-primary`}
          disabled={p.disabled || p.sending || (!text.trim() && !p.hasAttachments)}
          onClick={() => void send()}
        >
          <Send size={15} />
        </button>
      </div>
      <SnippetDialog
        open={snippetOpen}
        onOpenChange={setSnippetOpen}
        members={p.members}
        onShare={async (message) => {
          setSnippetOpen(false);
          await p.onSend(message);
        }}
      />
    </div>
  );
}

export function EmojiPalette({ onPick }: { onPick(emoji: string): void }) {
  return (
    <div
      role="dialog"
      aria-label="Insert emoji"
      className="absolute bottom-full left-0 z-10 mb-1 grid w-64 grid-cols-8 gap-1 rounded-md border border-border bg-surface p-2 shadow-lg"
    >
      {EMOJI_PALETTE.map((e) => (
        <button key={e} type="button" className="rounded text-lg hover:bg-surface-elevated" onClick={() => onPick(e)}>
          {e}
        </button>
      ))}
    </div>
  );
}
