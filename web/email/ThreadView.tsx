// One conversation: its messages (the last and the unread expanded), details, attachments, the AI
// panel and the toolbar. Unread messages are marked read once per set of ids.
import { useEffect, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { ArrowLeft, Paperclip, Star } from "lucide-react";
import { getDisplayTimeZone, dateTimeFormat } from "@/api/timezone";
import { saveFile } from "@/desktop/save-file";
import { errorToast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { afterThreadChange, fetchAttachment, fetchExport, mail, useThread } from "./api";
import { MailBody } from "./MailBody";
import { initials, messagesText, replySeed, sizeText, snoozeInstant } from "./rules";
import type { ComposeSeed, Message } from "./types";

export const AI_UNAVAILABLE = "AI assist is unavailable right now.";

function messageDate(iso: string): string {
  const zone = getDisplayTimeZone();
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return "";
  return dateTimeFormat("en-US", { dateStyle: "medium", timeStyle: "short", ...(zone ? { timeZone: zone } : {}) }).format(d);
}

const person = (name: string | null | undefined, address: string) => (name ? `${name} <${address}>` : address);

async function save(load: () => Promise<Blob>, name: string) {
  try {
    await saveFile(await load(), name);
  } catch (e) {
    errorToast(e, "Couldn't download the file");
  }
}

function AiButtons({ m, onOpen }: { m: Message; onOpen(seed: ComposeSeed): void }) {
  const [busy, setBusy] = useState<string | null>(null);
  const [panel, setPanel] = useState<{ title: string; text: string } | null>(null);
  const run = async (kind: "summarize" | "actions" | "reply", title: string, busyText: string) => {
    setBusy(busyText);
    try {
      const { text } = await mail.assist(kind, m.threadId);
      if (kind === "reply") {
        const seed = replySeed("reply", m, "");
        const body = (text ?? "").trim();
        onOpen(body ? { ...seed, body } : seed);
        setPanel(null);
      } else setPanel({ title, text: text ?? "" });
    } catch {
      setPanel({ title, text: AI_UNAVAILABLE });
    } finally {
      setBusy(null);
    }
  };
  return (
    <>
      <div className="flex flex-wrap gap-1">
        <Button size="sm" variant="secondary" disabled={!!busy} onClick={() => void run("summarize", "Summary", "Summarising…")}>
          {busy === "Summarising…" ? busy : "Summarise"}
        </Button>
        <Button size="sm" variant="secondary" title="Extract action items" disabled={!!busy} onClick={() => void run("actions", "Action items", "Extracting…")}>
          {busy === "Extracting…" ? busy : "Actions"}
        </Button>
        <Button size="sm" variant="secondary" title="Draft an AI reply" disabled={!!busy} onClick={() => void run("reply", "Reply", "Drafting…")}>
          {busy === "Drafting…" ? busy : "Draft reply"}
        </Button>
      </div>
      {panel ? (
        <div data-testid="ai-panel" className="whitespace-pre-wrap rounded-md border border-border bg-surface-elevated p-3 text-sm">
          <div className="mb-1 text-xs font-semibold uppercase text-text-muted">{panel.title}</div>
          {panel.text}
        </div>
      ) : null}
    </>
  );
}

function MessageCard({ m, initiallyOpen, ownAddress, onOpen }: { m: Message; initiallyOpen: boolean; ownAddress: string; onOpen(seed: ComposeSeed): void }) {
  const [open, setOpen] = useState(initiallyOpen);
  const [details, setDetails] = useState(false);
  const [starred, setStarred] = useState(m.isStarred);
  const qc = useQueryClient();
  useEffect(() => setStarred(m.isStarred), [m.isStarred]);
  const sender = m.fromName || m.fromAddress;
  const to = m.recipients.filter((r) => r.type === "to");
  const cc = m.recipients.filter((r) => r.type === "cc");
  const star = async () => {
    const next = !starred;
    setStarred(next);
    try {
      await mail.bulk(next ? "star" : "unstar", { messageIds: [m.id] });
    } catch {
      setStarred(!next);
    }
    void afterThreadChange(qc);
  };
  const head = (
    <div className="flex items-center gap-3">
      <span aria-hidden className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-primary text-xs font-semibold text-on-primary">
        {initials(m.fromName, m.fromAddress)}
      </span>
      <span className="font-medium">{sender}</span>
      {!open ? <span className="min-w-0 flex-1 truncate text-sm text-text-muted">{m.snippet}</span> : <span className="flex-1" />}
      <span className="shrink-0 text-xs text-text-muted">{messageDate(m.internalDate)}</span>
    </div>
  );
  if (!open) {
    return (
      <button
        type="button"
        data-testid="message-collapsed"
        className="w-full rounded-md border border-border p-3 text-left hover:bg-surface-elevated"
        onClick={() => setOpen(true)}
      >
        {head}
      </button>
    );
  }
  const auth = m.headers?.["authentication-results"];
  const attachments = m.attachments ?? [];
  return (
    <article data-testid="message" className="space-y-3 rounded-md border border-border p-3">
      <button type="button" className="w-full text-left" onClick={() => setOpen(false)}>
        {head}
      </button>
      <div className="flex items-center gap-2 text-xs text-text-muted">
        <span>to {to.map((r) => r.name || r.address).join(", ")}</span>
        <button type="button" className="underline" onClick={() => setDetails((d) => !d)}>
          {details ? "hide details" : "show details"}
        </button>
        <span className="flex-1" />
        <button type="button" aria-label={starred ? "Unstar" : "Star"} aria-pressed={starred} onClick={() => void star()}>
          <Star size={15} className={starred ? "fill-yellow-400 text-yellow-500" : ""} />
        </button>
        {m.isImportant ? <span title="Important">❗</span> : null}
      </div>
      {details ? (
        <dl data-testid="message-details" className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-0.5 text-xs">
          <dt>from:</dt>
          <dd>{person(m.fromName, m.fromAddress)}</dd>
          <dt>to:</dt>
          <dd>{to.map((r) => person(r.name, r.address)).join(", ")}</dd>
          {cc.length ? (
            <>
              <dt>cc:</dt>
              <dd>{cc.map((r) => person(r.name, r.address)).join(", ")}</dd>
            </>
          ) : null}
          <dt>date:</dt>
          <dd>{messageDate(m.internalDate)}</dd>
          <dt>id:</dt>
          <dd className="break-all">{m.headers?.["message-id"] ?? ""}</dd>
          <dt>auth:</dt>
          <dd className="break-all">{(auth ?? "").slice(0, 200)}</dd>
          <dt>labels:</dt>
          <dd>{(m.labels ?? []).map((l) => l.label.name).join(", ")}</dd>
          <dt />
          <dd>
            <button
              type="button"
              className="text-primary underline"
              onClick={() => void save(() => fetchExport(m.id), `${(m.subject || "message").replace(/[\\/:*?"<>|]+/g, "_")}.eml`)}
            >
              Download .eml
            </button>
          </dd>
        </dl>
      ) : null}
      <AiButtons m={m} onOpen={onOpen} />
      {m.bodyHtml ? (
        <MailBody html={m.bodyHtml} messageId={m.id} />
      ) : (
        <pre data-testid="mail-text" className="whitespace-pre-wrap font-sans text-sm">
          {m.bodyText || m.snippet || "(no content)"}
        </pre>
      )}
      {attachments.length ? (
        <div className="flex flex-wrap gap-2">
          {attachments.map((a) => (
            <button
              key={a.id}
              type="button"
              data-testid="attachment-chip"
              className="flex items-center gap-1 rounded-md border border-border px-2 py-1 text-xs hover:bg-surface-elevated"
              onClick={() => void save(() => fetchAttachment(m.id, a.id), a.filename)}
            >
              <Paperclip size={12} /> {a.filename} <span className="text-text-muted">{sizeText(a.size)}</span>
            </button>
          ))}
        </div>
      ) : null}
      <div className="flex gap-2">
        <Button size="sm" variant="secondary" onClick={() => onOpen(replySeed("reply", m, ownAddress))}>
          Reply
        </Button>
        <Button size="sm" variant="secondary" onClick={() => onOpen(replySeed("replyAll", m, ownAddress))}>
          Reply all
        </Button>
        <Button size="sm" variant="secondary" onClick={() => onOpen(replySeed("forward", m, ownAddress))}>
          Forward
        </Button>
      </div>
    </article>
  );
}

export function ThreadView({ id, ownAddress, onBack, onOpen }: { id: string; ownAddress: string; onBack(): void; onOpen(seed: ComposeSeed): void }) {
  const thread = useThread(id);
  const qc = useQueryClient();
  const marked = useRef(new Set<string>());
  const unread = (thread.data?.messages ?? []).filter((m) => !m.isRead).map((m) => m.id);
  const unreadKey = unread.join(",");
  useEffect(() => {
    if (!unreadKey || marked.current.has(unreadKey)) return;
    marked.current.add(unreadKey);
    void mail
      .bulk("read", { messageIds: unreadKey.split(",") })
      .catch(() => {})
      .then(() => qc.invalidateQueries({ queryKey: ["email", "unread"] }));
  }, [unreadKey, qc]);
  // The messages expanded at first: the last one and the unread ones, as the thread first loaded.
  const firstOpen = useRef<Set<string> | null>(null);
  if (thread.data && !firstOpen.current) {
    const ms = thread.data.messages;
    firstOpen.current = new Set(ms.filter((m, i) => i === ms.length - 1 || !m.isRead).map((m) => m.id));
  }
  const act = async (action: string) => {
    try {
      await mail.threadAction(id, action);
    } catch (e) {
      errorToast(e, "Couldn't update the conversation");
    }
    void afterThreadChange(qc);
    if (["archive", "trash", "spam", "delete"].includes(action)) onBack();
  };
  const snooze = async () => {
    await mail.snooze(id, snoozeInstant(new Date(), 1, getDisplayTimeZone()).toISOString()).catch(() => {});
    void afterThreadChange(qc);
    onBack();
  };
  return (
    <div data-testid="thread-view" className="flex min-h-0 flex-1 flex-col">
      <div className="flex flex-wrap items-center gap-1 border-b border-border p-2">
        <Button size="sm" variant="ghost" onClick={onBack}>
          <ArrowLeft size={14} /> Back
        </Button>
        <Button size="sm" variant="ghost" onClick={() => void act("archive")}>
          Archive
        </Button>
        <Button size="sm" variant="ghost" onClick={() => void act("spam")}>
          Report spam
        </Button>
        <Button size="sm" variant="ghost" onClick={() => void act("trash")}>
          Delete
        </Button>
        <Button size="sm" variant="ghost" onClick={() => void act("unread")}>
          Mark as unread
        </Button>
        <Button size="sm" variant="ghost" onClick={() => void snooze()}>
          Snooze until tomorrow
        </Button>
        <Button size="sm" variant="ghost" onClick={() => window.print()}>
          Print
        </Button>
        <Button size="sm" variant="ghost" disabled>
          More
        </Button>
      </div>
      <div className="min-h-0 flex-1 space-y-3 overflow-auto p-4">
        {thread.isLoading ? (
          <p className="text-sm text-text-muted">Loading…</p>
        ) : thread.isError || !thread.data ? (
          <p role="alert" className="text-sm text-red-500">
            Couldn't load this conversation.
          </p>
        ) : (
          <>
            <div>
              <h2 className="text-lg font-semibold">{thread.data.subject || "(no subject)"}</h2>
              <span className="text-xs text-text-muted">{messagesText(thread.data.messages.length)}</span>
            </div>
            {thread.data.messages.map((m) => (
              <MessageCard key={m.id} m={m} initiallyOpen={firstOpen.current?.has(m.id) ?? false} ownAddress={ownAddress} onOpen={onOpen} />
            ))}
          </>
        )}
      </div>
    </div>
  );
}
