// The guest's chat panel: rows with quotes, links, shared files and reactions, own edits and
// deletions, replies, and the composer with one optional file of up to 25 MB.
import { Paperclip, Pencil, Reply, Send, Smile, Trash2, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { clip } from "@/media/ui/links";
import { LinkedText } from "@/media/ui/LinkedText";
import { CopyMessageButton, ReactionChoices, ReactionCounts } from "@/media/ui/message-parts";
import { apiBase } from "@/api/transport";
import { openExternal } from "@/native/opener";
import { toast } from "@/store/toasts";
import { guestFileUrl, type GuestMessage } from "./api";
import { FILE_REFUSED, fileAllowed, fileLabel } from "./rules";
import type { GuestChatModel } from "./use-guest-chat";

export const GUEST_REACTIONS = ["👍", "❤️", "😂", "🎉", "👏", "🙏"] as const;
const MESSAGE_REACTIONS = GUEST_REACTIONS.slice(0, 5);

interface Me {
  userId: string;
  name: string;
}

function Row({
  m,
  me,
  token,
  chat,
  nameOf,
  onReply,
}: {
  m: GuestMessage;
  me: Me;
  token: string;
  chat: GuestChatModel;
  nameOf(m: GuestMessage): string;
  onReply(): void;
}) {
  const mine = m.userId === me.userId;
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(m.content);
  const [picking, setPicking] = useState(false);
  const edited = !!m.updatedAt && m.updatedAt !== m.createdAt;
  return (
    <li aria-label={`Message from ${nameOf(m)}`} data-message={m.id} className="group flex flex-col gap-0.5 rounded-md px-2 py-1 hover:bg-white/5">
      <div className="flex items-baseline gap-2 text-xs text-white/60">
        <span className="font-semibold text-white">{nameOf(m)}</span>
        <span>
          {new Date(m.createdAt).toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" })}
          {edited ? " · edited" : ""}
        </span>
      </div>
      {m.replyTo ? <blockquote className="border-l-2 border-white/30 pl-2 text-xs text-white/60">{clip(m.replyTo.content, 140)}</blockquote> : null}
      {editing ? (
        <form
          className="flex gap-1"
          onSubmit={(e) => {
            e.preventDefault();
            const next = draft.trim();
            if (!next) return;
            void chat.edit(m.id, next).then((ok) => ok && setEditing(false));
          }}
        >
          <input
            aria-label="Edit message"
            maxLength={10_000}
            className="min-w-0 flex-1 rounded bg-black/30 px-2 py-1 text-sm"
            value={draft}
            onChange={(e) => setDraft(e.target.value)}
            autoFocus
          />
          <button type="submit" className="rounded bg-primary text-on-primary px-2 text-xs">
            Save
          </button>
          <button
            type="button"
            className="rounded bg-white/10 px-2 text-xs"
            onClick={() => {
              setEditing(false);
              setDraft(m.content);
            }}
          >
            Cancel
          </button>
        </form>
      ) : m.content ? (
        <LinkedText text={m.content} />
      ) : null}
      {(m.attachments ?? []).map((a) => (
        <button
          key={a.fileId}
          className="self-start rounded-md border border-white/10 px-2 py-1 text-left text-xs hover:bg-white/10"
          aria-label="Open shared file"
          onClick={() => void openExternal(guestFileUrl(apiBase(), token, a.fileId))}
        >
          📎 {a.name || "Shared file"}
        </button>
      ))}
      <ReactionCounts reactions={m.reactions} onReact={(e) => void chat.react(m.id, e)} />
      <div className="hidden gap-2 text-xs group-hover:flex">
        <button aria-label="Reply" onClick={onReply}>
          <Reply size={12} />
        </button>
        <button aria-label="Add reaction" onClick={() => setPicking((x) => !x)}>
          <Smile size={12} />
        </button>
        <CopyMessageButton text={m.content} />
        {mine ? (
          <>
            <button
              aria-label="edit"
              onClick={() => {
                setDraft(m.content);
                setEditing(true);
              }}
            >
              <Pencil size={12} />
            </button>
            <button aria-label="Delete message" onClick={() => void chat.del(m.id)}>
              <Trash2 size={12} />
            </button>
          </>
        ) : null}
      </div>
      {picking ? (
        <ReactionChoices
          choices={MESSAGE_REACTIONS}
          onPick={(e) => {
            setPicking(false);
            void chat.react(m.id, e);
          }}
        />
      ) : null}
    </li>
  );
}

export function GuestChat({ chat, me, token, nameOfUser }: { chat: GuestChatModel; me: Me; token: string; nameOfUser(userId: string): string | null }) {
  const [text, setText] = useState("");
  const [file, setFile] = useState<File | null>(null);
  const [replyTo, setReplyTo] = useState<GuestMessage | null>(null);
  const picker = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const nameOf = (m: GuestMessage) => m.senderName || (m.userId === me.userId ? me.name : null) || nameOfUser(m.userId) || "Participant";

  useEffect(() => {
    list.current?.lastElementChild?.scrollIntoView?.({ block: "end" });
  }, [chat.messages.length]);

  const send = async () => {
    if (chat.sending || (!text.trim() && !file)) return;
    if (await chat.send(text, file, replyTo?.id ?? null)) {
      setText("");
      setFile(null);
      setReplyTo(null);
    }
  };

  return (
    <aside aria-label="Chat" className="flex w-80 shrink-0 flex-col border-l border-white/10 bg-neutral-900 text-white">
      <h2 className="border-b border-white/10 px-3 py-2 text-sm font-semibold">Chat</h2>
      {chat.messages.length ? (
        <ul ref={list} aria-label="Messages" className="flex min-h-0 flex-1 flex-col gap-1 overflow-y-auto p-2">
          {chat.messages.map((m) => (
            <Row key={m.id} m={m} me={me} token={token} chat={chat} nameOf={nameOf} onReply={() => setReplyTo(m)} />
          ))}
        </ul>
      ) : (
        <p className="flex-1 p-4 text-center text-sm text-white/60">Meeting chat is shared with everyone in the call.</p>
      )}
      {replyTo ? (
        <div className="flex items-center gap-2 border-t border-white/10 px-2 py-1 text-xs text-white/70">
          <span className="flex-1 truncate">
            {"Replying to " + (replyTo.userId === me.userId ? "yourself" : nameOf(replyTo)) + ": " + replyTo.content.slice(0, 80)}
          </span>
          <button aria-label="Cancel reply" onClick={() => setReplyTo(null)}>
            <X size={12} />
          </button>
        </div>
      ) : null}
      {file ? (
        <div className="flex items-center gap-2 border-t border-white/10 px-2 py-1 text-xs">
          <span className="flex-1 truncate">{fileLabel(file.name, file.size)}</span>
          <button aria-label="Remove attachment" onClick={() => setFile(null)}>
            <X size={12} />
          </button>
        </div>
      ) : null}
      <form
        className="flex items-center gap-1 border-t border-white/10 p-2"
        onSubmit={(e) => {
          e.preventDefault();
          void send();
        }}
      >
        <input
          ref={picker}
          type="file"
          hidden
          aria-label="Choose file"
          onChange={(e) => {
            const f = e.target.files?.[0] ?? null;
            e.target.value = "";
            if (!f) return;
            if (!fileAllowed(f.size)) toast.error(FILE_REFUSED);
            else setFile(f);
          }}
        />
        <button type="button" aria-label="Attach file (up to 25 MB)" title="Attach file (up to 25 MB)" onClick={() => picker.current?.click()}>
          <Paperclip size={16} />
        </button>
        <input
          aria-label="Message"
          placeholder="Type a message…"
          maxLength={10_000}
          className="min-w-0 flex-1 rounded bg-black/30 px-2 py-1.5 text-sm"
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
        <button type="submit" aria-label={chat.sending ? "Sending message" : "Send message"} disabled={chat.sending || (!text.trim() && !file)}>
          <Send size={16} />
        </button>
      </form>
    </aside>
  );
}
