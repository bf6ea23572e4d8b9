// A floating compose window: recipients, subject, the rich body with its format bar, templates,
// attachments, the quoted block, autosave, send with undo, schedule, discard and AI help. The
// draft's life is the compose machine's; this is its screen.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { EditorContent, useEditor, type Editor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { Bold, Clock, Italic, Link2, List, Minus, Paperclip, RemoveFormatting, Smile, Sparkles, Trash2, Underline, X } from "lucide-react";
import { getDisplayTimeZone, wallClockInstant } from "@/api/timezone";
import { uploadFile } from "@/desktop/upload";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { isAllowedLink, LinkDialog, setEditorHtml } from "@/ui/rich-text";
import { afterDraftChange, fetchAttachment, mail, useTemplates } from "./api";
import { ComposeMachine, type MachineState } from "./compose-machine";
import { useComposeStore, type ComposeWindowEntry } from "./compose-store";
import { commitRecipient, composeTitle, copyingText, quotedBlock, textToParagraphs } from "./rules";
import type { DraftAttachment, DraftBody, Mailbox, Recipient } from "./types";
import { AI_UNAVAILABLE } from "./ThreadView";

function RecipientField({ label, list, onChange }: { label: string; list: Recipient[]; onChange(next: Recipient[]): void }) {
  const [text, setText] = useState("");
  const [suggestions, setSuggestions] = useState<Recipient[]>([]);
  useEffect(() => {
    const q = text.trim();
    if (q.length < 2) return setSuggestions([]);
    let live = true;
    mail
      .contacts(q)
      .then((r) => live && setSuggestions(r.map((c) => ({ name: c.name ?? undefined, address: c.address }))))
      .catch(() => live && setSuggestions([]));
    return () => {
      live = false;
    };
  }, [text]);
  const commit = () => {
    if (!text.trim()) return;
    const next = commitRecipient(text, list);
    if (!next) return;
    if (next.length !== list.length) onChange(next);
    setText("");
    setSuggestions([]);
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter" || e.key === ",") {
      e.preventDefault();
      commit();
    } else if (e.key === "Backspace" && text === "" && list.length) onChange(list.slice(0, -1));
  };
  return (
    <div className="relative flex flex-wrap items-center gap-1 border-b border-border px-3 py-1 text-sm">
      <span className="text-text-muted">{label}</span>
      {list.map((r) => (
        <span key={r.address} data-testid="recipient-chip" className="flex items-center gap-1 rounded-full bg-surface-elevated px-2 text-xs">
          {r.name || r.address}
          <button type="button" aria-label={`Remove ${r.address}`} onClick={() => onChange(list.filter((x) => x.address !== r.address))}>
            <X size={11} />
          </button>
        </span>
      ))}
      <input
        aria-label={label}
        className="min-w-24 flex-1 bg-transparent outline-none"
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={onKey}
        onBlur={commit}
      />
      {suggestions.length ? (
        <ul role="listbox" className="absolute left-10 top-full z-10 w-72 rounded-md border border-border bg-surface shadow-lg">
          {suggestions.map((s) => (
            <li key={s.address}>
              <button
                type="button"
                role="option"
                aria-selected={false}
                className="w-full px-2 py-1 text-left text-xs hover:bg-surface-elevated"
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => {
                  if (!list.some((r) => r.address === s.address)) onChange([...list, s]);
                  setText("");
                  setSuggestions([]);
                }}
              >
                {s.name ? `${s.name} <${s.address}>` : s.address}
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

function FormatBar({ editor, onLink }: { editor: Editor; onLink(): void }) {
  const tool = (label: string, icon: ReactNode, run: () => void) => (
    <button
      key={label}
      type="button"
      aria-label={label}
      title={label}
      className="rounded p-1 hover:bg-surface-elevated"
      // The text keeps the focus, so the tool acts at the cursor.
      onMouseDown={(e) => e.preventDefault()}
      onClick={run}
    >
      {icon}
    </button>
  );
  const chain = () => editor.chain().focus();
  return (
    <div className="flex items-center gap-0.5 border-t border-border px-2 py-1">
      {tool("Bold", <Bold size={14} />, () => chain().toggleBold().run())}
      {tool("Italic", <Italic size={14} />, () => chain().toggleItalic().run())}
      {tool("Underline", <Underline size={14} />, () => chain().toggleUnderline().run())}
      {tool("Bullet list", <List size={14} />, () => chain().toggleBulletList().run())}
      {tool("Insert link", <Link2 size={14} />, onLink)}
      {tool("Clear formatting", <RemoveFormatting size={14} />, () => chain().unsetAllMarks().clearNodes().run())}
      {tool("Emoji", <Smile size={14} />, () => chain().insertContent(" 🙂").run())}
    </div>
  );
}

function NameDialog({ title, label, onDone }: { title: string; label: string; onDone(name: string | null): void }) {
  const [name, setName] = useState("");
  return (
    <Dialog open onOpenChange={(o) => !o && onDone(null)} title={title}>
      <form className="space-y-3" onSubmit={(e) => (e.preventDefault(), onDone(name.trim() || null))}>
        <label className="flex flex-col gap-1 text-sm font-medium">
          {label}
          <Input autoFocus value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => onDone(null)}>
            Cancel
          </Button>
          <Button type="submit">Save</Button>
        </div>
      </form>
    </Dialog>
  );
}

export function ComposeWindow({ entry, mailboxes }: { entry: ComposeWindowEntry; mailboxes: Mailbox[] }) {
  const { seed } = entry;
  const store = useComposeStore();
  const qc = useQueryClient();
  const mailbox = mailboxes.find((m) => m.id === seed.mailboxId) ?? mailboxes[0] ?? null;
  const [to, setTo] = useState<Recipient[]>(seed.to ?? []);
  const [cc, setCc] = useState<Recipient[]>(seed.cc ?? []);
  const [bcc, setBcc] = useState<Recipient[]>(seed.bcc ?? []);
  const [showCc, setShowCc] = useState(!!(seed.cc?.length || seed.bcc?.length));
  const [subject, setSubject] = useState(seed.subject ?? "");
  const [attachments, setAttachments] = useState<DraftAttachment[]>(seed.attachments ?? []);
  const [ready, setReady] = useState(!seed.draftId);
  const [bodyText, setBodyText] = useState(seed.body ?? "");
  const [state, setState] = useState<MachineState>({ phase: "editing", notice: "", draftId: seed.draftId ?? null });
  const [copying, setCopying] = useState(0);
  const [linking, setLinking] = useState(false);
  const [naming, setNaming] = useState(false);
  const [scheduling, setScheduling] = useState(false);
  const [when, setWhen] = useState("");
  const [aiBusy, setAiBusy] = useState(false);
  const [aiError, setAiError] = useState("");
  const templates = useTemplates(mailbox?.id);
  const quoted = useMemo(() => quotedBlock(seed.quoted), [seed.quoted]);

  const fields = useRef({ to, cc, bcc, subject, attachments });
  fields.current = { to, cc, bcc, subject, attachments };
  const readyRef = useRef(ready);
  readyRef.current = ready;
  const machineRef = useRef<ComposeMachine | null>(null);
  const editorRef = useRef<Editor | null>(null);

  const snapshot = (): DraftBody | null => {
    if (!mailbox) return null;
    const ed = editorRef.current;
    const text = ed?.getText({ blockSeparator: "\n" }) ?? "";
    const html = ed && !ed.isEmpty ? ed.getHTML() : "";
    return {
      mailboxId: mailbox.id,
      threadId: seed.threadId,
      inReplyToMessageId: seed.inReplyToMessageId,
      replyKind: seed.replyKind,
      ...fields.current,
      bodyText: text,
      bodyHtml: html || textToParagraphs(text) || text,
    };
  };
  // The machine outlives renders: it reads the window through this ref (the mailbox list may load
  // after a window reopens).
  const snapshotRef = useRef(snapshot);
  snapshotRef.current = snapshot;
  machineRef.current ??= new ComposeMachine(
    {
      create: (b) => mail.createDraft(b),
      update: (id, b) => mail.updateDraft(id, b),
      send: (id, b) => mail.send(id, b),
      undo: (id) => mail.undoSend(id),
      discard: (id) => mail.deleteDraft(id),
    },
    () => snapshotRef.current(),
    (s) => setState(s),
    () => {
      void afterDraftChange(qc);
      store.close(entry.id);
    },
    seed.draftId ?? null,
  );
  const machine = machineRef.current;

  const editor = useEditor({
    injectCSS: false,
    immediatelyRender: true,
    extensions: [StarterKit.configure({ link: { openOnClick: false, autolink: true, protocols: ["mailto"], isAllowedUri: (url) => isAllowedLink(url) } })],
    editorProps: {
      attributes: { class: "rich-text-body min-h-32 px-3 py-2 text-sm", "aria-label": "Message body", role: "textbox", "aria-multiline": "true" },
    },
    onUpdate: ({ editor: ed }) => {
      setBodyText(ed.getText());
      if (readyRef.current) machine.changed();
    },
  });
  editorRef.current = editor;

  // A new window's seed body: one block per line.
  useEffect(() => {
    if (editor && seed.body && !seed.draftId) setEditorHtml(editor, textToParagraphs(seed.body, true), false);
    // Only at opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [editor]);

  // A draft window fills itself from the saved draft (the Drafts folder, else Scheduled).
  useEffect(() => {
    if (!seed.draftId || !mailbox || !editor) return;
    let live = true;
    (async () => {
      const find = async (scheduled: boolean) => (await mail.drafts(mailbox.id, scheduled).catch(() => [])).find((d) => d.id === seed.draftId);
      const d = (await find(false)) ?? (await find(true));
      if (!live) return;
      if (d) {
        setTo(d.to ?? []);
        setCc(d.cc ?? []);
        setBcc(d.bcc ?? []);
        if (d.cc?.length || d.bcc?.length) setShowCc(true);
        setSubject(d.subject ?? "");
        setAttachments(d.attachments ?? []);
        setEditorHtml(editor, d.bodyHtml || textToParagraphs(d.bodyText ?? "", true), false);
        setBodyText(editor.getText());
      }
      setReady(true);
    })();
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [seed.draftId, mailbox?.id, editor]);

  // Field changes after the window is ready mark the draft dirty.
  const first = useRef(true);
  useEffect(() => {
    if (!ready) return;
    if (first.current) {
      first.current = false;
      return;
    }
    machine.changed();
  }, [to, cc, bcc, subject, attachments, ready, machine]);

  // Forwarded attachments are copied once per window: fetched from the service and uploaded again.
  const copied = useRef(false);
  useEffect(() => {
    const list = seed.copyAttachments ?? [];
    if (copied.current || !list.length) return;
    copied.current = true;
    setCopying(list.length);
    (async () => {
      for (const a of list) {
        try {
          const blob = await fetchAttachment(a.messageId, a.attachmentId);
          const rec = await uploadFile(new File([blob], a.filename, { type: a.mimeType }));
          setAttachments((xs) => [...xs, { fileId: rec.id, filename: a.filename, mimeType: a.mimeType || "application/octet-stream", size: a.size }]);
        } catch {
          // A copy that fails is left out.
        }
      }
      setCopying(0);
    })();
  }, [seed.copyAttachments]);

  // Leaving the view saves a dirty draft and remembers it, so the window reopens with it.
  useEffect(
    () => () => {
      const m = machineRef.current;
      if (!m || m.state.phase === "closed") return;
      m.dispose();
      if (m.dirty)
        void m.save(true).then(() => {
          if (m.state.draftId) useComposeStore.getState().remember(entry.id, m.state.draftId);
        });
      else if (m.state.draftId) useComposeStore.getState().remember(entry.id, m.state.draftId);
    },
    [entry.id],
  );

  const attach = async (files: FileList | File[]) => {
    for (const f of Array.from(files)) {
      try {
        const rec = await uploadFile(f);
        setAttachments((xs) => [...xs, { fileId: rec.id, filename: f.name, mimeType: f.type || "application/octet-stream", size: f.size }]);
      } catch {
        // Failed uploads are skipped.
      }
    }
  };

  const ai = async () => {
    setAiBusy(true);
    setAiError("");
    try {
      const body = bodyText.trim();
      const { text } = body ? await mail.assist("improve", undefined, editor?.getText() ?? "") : await mail.assist("reply", seed.threadId, quoted);
      if (text?.trim() && editor) setEditorHtml(editor, textToParagraphs(text.trim(), true), true);
    } catch {
      setAiError(AI_UNAVAILABLE);
    } finally {
      setAiBusy(false);
    }
  };

  const saveTemplate = async (name: string | null) => {
    setNaming(false);
    if (!name || !mailbox) return;
    await mail.saveTemplate(mailbox.id, name, editor && !editor.isEmpty ? editor.getHTML() : "").catch(() => {});
    void qc.invalidateQueries({ queryKey: ["email", "templates"] });
  };

  const title = composeTitle(seed.replyKind, subject);
  const editing = state.phase === "editing";
  const hasBody = bodyText.trim() !== "";
  const sending = state.phase === "sending";

  return (
    <section
      data-testid="compose-window"
      aria-label={title}
      className={`flex w-[30rem] flex-col rounded-t-lg border border-border bg-surface shadow-2xl ${entry.minimized ? "" : "max-h-[80vh]"}`}
      onDragOver={(e) => e.preventDefault()}
      onDrop={(e) => {
        e.preventDefault();
        if (e.dataTransfer.files.length) void attach(e.dataTransfer.files);
      }}
    >
      <header
        className="flex cursor-pointer items-center gap-2 rounded-t-lg bg-surface-elevated px-3 py-2 text-sm font-semibold"
        onClick={() => store.minimize(entry.id, !entry.minimized)}
      >
        <span className="min-w-0 flex-1 truncate">{title}</span>
        <button type="button" aria-label="Minimise" onClick={(e) => (e.stopPropagation(), store.minimize(entry.id, true))}>
          <Minus size={14} />
        </button>
        <button type="button" aria-label="Close" onClick={(e) => (e.stopPropagation(), void machine.close())}>
          <X size={14} />
        </button>
      </header>
      <div className={entry.minimized ? "hidden" : "flex min-h-0 flex-1 flex-col"}>
        {!ready ? <p className="p-3 text-sm text-text-muted">Loading…</p> : null}
        <div className="flex items-center">
          <div className="flex-1">
            <RecipientField label="To" list={to} onChange={setTo} />
          </div>
          {!showCc ? (
            <button type="button" className="px-2 text-xs text-text-muted" onClick={() => setShowCc(true)}>
              Cc Bcc
            </button>
          ) : null}
        </div>
        {showCc ? (
          <>
            <RecipientField label="Cc" list={cc} onChange={setCc} />
            <RecipientField label="Bcc" list={bcc} onChange={setBcc} />
          </>
        ) : null}
        <div className="border-b border-border px-3 py-1 text-sm text-text-muted">
          From {mailbox ? `${mailbox.displayName ?? ""} <${mailbox.emailAddress}>`.trim() : ""}
        </div>
        <input
          aria-label="Subject"
          placeholder="Subject"
          className="border-b border-border bg-transparent px-3 py-1.5 text-sm outline-none"
          value={subject}
          onChange={(e) => setSubject(e.target.value)}
        />
        <div className="relative min-h-0 flex-1 overflow-auto">
          {!hasBody ? (
            <span className="pointer-events-none absolute left-3 top-2 text-sm text-text-muted">
              {quoted ? "Write your reply above the quoted text…" : "Write your message…"}
            </span>
          ) : null}
          <EditorContent editor={editor} />
          {quoted ? (
            hasBody ? (
              <details className="px-3 pb-2 text-xs text-text-muted">
                <summary>Quoted text</summary>
                <pre className="whitespace-pre-wrap font-sans">{quoted}</pre>
              </details>
            ) : (
              <pre data-testid="quoted-block" className="whitespace-pre-wrap px-3 pb-2 font-sans text-xs text-text-muted">
                {quoted}
              </pre>
            )
          ) : null}
        </div>
        {attachments.length || copying ? (
          <div className="flex flex-wrap gap-1 border-t border-border px-3 py-1">
            {copying ? <span className="text-xs text-text-muted">{copyingText(copying)}</span> : null}
            {attachments.map((a, i) => (
              <span key={a.fileId + i} data-testid="compose-attachment" className="flex items-center gap-1 rounded-md border border-border px-2 text-xs">
                {a.filename}
                <button type="button" aria-label={`Remove ${a.filename}`} onClick={() => setAttachments((xs) => xs.filter((_, j) => j !== i))}>
                  <X size={11} />
                </button>
              </span>
            ))}
          </div>
        ) : null}
        {editor ? <FormatBar editor={editor} onLink={() => setLinking(true)} /> : null}
        {scheduling ? (
          <form
            className="flex flex-wrap items-center gap-2 border-t border-border px-3 py-2 text-xs"
            onSubmit={(e) => {
              e.preventDefault();
              const at = wallClockInstant(when, getDisplayTimeZone());
              if (Number.isNaN(at.getTime())) return;
              setScheduling(false);
              void machine.send(at.toISOString());
            }}
          >
            <label className="flex items-center gap-2">
              Schedule send:
              <input
                type="datetime-local"
                aria-label="Schedule send"
                className="rounded border border-border bg-background px-1"
                value={when}
                onChange={(e) => setWhen(e.target.value)}
              />
            </label>
            <Button size="sm" type="submit" disabled={!when}>
              Schedule
            </Button>
            <span className="w-full text-text-muted">pick a time — the draft stays in Scheduled until then</span>
          </form>
        ) : null}
        <footer className="flex flex-wrap items-center gap-2 border-t border-border px-3 py-2">
          {state.phase === "undoable" ? (
            <>
              <span className="text-sm">Sending…</span>
              <Button size="sm" variant="secondary" onClick={() => void machine.undo()}>
                Undo
              </Button>
            </>
          ) : (
            <Button size="sm" disabled={!editing || to.length === 0 || !ready} onClick={() => void machine.send()}>
              {sending ? "Sending…" : "Send"}
            </Button>
          )}
          <button
            type="button"
            title="Schedule send"
            aria-label="Schedule send"
            disabled={!editing || to.length === 0}
            onClick={() => setScheduling((s) => !s)}
          >
            <Clock size={15} />
          </button>
          <label title="Attach files" className="cursor-pointer">
            <Paperclip size={15} aria-label="Attach files" />
            <input
              type="file"
              multiple
              className="hidden"
              aria-label="Attach files"
              onChange={(e) => {
                if (e.target.files) void attach(e.target.files);
                e.target.value = "";
              }}
            />
          </label>
          <button
            type="button"
            title={hasBody ? "Improve draft with AI" : "Draft a reply with AI"}
            aria-label={hasBody ? "Improve draft with AI" : "Draft a reply with AI"}
            disabled={aiBusy || (!hasBody && !seed.threadId)}
            className="disabled:opacity-40"
            onClick={() => void ai()}
          >
            <Sparkles size={15} />
          </button>
          {(templates.data ?? []).length ? (
            <select
              aria-label="Templates"
              className="rounded border border-border bg-background px-1 text-xs"
              value=""
              onChange={(e) => {
                const t = templates.data?.find((x) => x.id === e.target.value);
                if (!t || !editor) return;
                setEditorHtml(editor, t.bodyHtml, true);
                if (!subject) setSubject(t.subject);
              }}
            >
              <option value="">Templates…</option>
              {templates.data!.map((t) => (
                <option key={t.id} value={t.id}>
                  {t.name}
                </option>
              ))}
            </select>
          ) : (
            <button type="button" title="Save current as template" className="text-xs text-text-muted" onClick={() => setNaming(true)}>
              + Template
            </button>
          )}
          <span className="flex-1" />
          <button type="button" title="Discard draft" aria-label="Discard draft" disabled={!editing} onClick={() => void machine.discard()}>
            <Trash2 size={15} />
          </button>
          {state.notice || aiError ? (
            <p role="alert" className="w-full text-xs text-red-500">
              {state.notice || aiError}
            </p>
          ) : null}
        </footer>
      </div>
      {linking && editor ? <LinkDialog editor={editor} onClose={() => setLinking(false)} /> : null}
      {naming ? <NameDialog title="Save current as template" label="Template name" onDone={(n) => void saveTemplate(n)} /> : null}
    </section>
  );
}

/** Every open compose window, over the view. */
export function ComposeWindows({ mailboxes }: { mailboxes: Mailbox[] }) {
  const windows = useComposeStore((s) => s.windows);
  if (!windows.length) return null;
  return (
    <div className="pointer-events-none fixed bottom-0 right-4 z-40 flex items-end gap-3">
      {windows.map((w) => (
        <div key={w.id} className="pointer-events-auto">
          <ComposeWindow entry={w} mailboxes={mailboxes} />
        </div>
      ))}
    </div>
  );
}
