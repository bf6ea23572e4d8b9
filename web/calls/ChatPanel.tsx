// The in-call chat panel: messages with quotes, links, files and reactions, and the composer.
import { ClipboardList, Paperclip, Reply, Send, Smile } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { hasPermission } from "@/api/permissions";
import { CreateTaskDialog, type TaskSource } from "@/ui/create-task/CreateTaskDialog";
import { useMemberContext } from "./member-context";
import type { ChatMessage } from "./api";
import { clip } from "@/media/ui/links";
import { LinkedText } from "@/media/ui/LinkedText";
import { CopyMessageButton, ReactionChoices, ReactionCounts } from "@/media/ui/message-parts";
import { REACTIONS } from "@/media/ui/texts";
import type { ChatModel } from "./use-chat";

const MESSAGE_REACTIONS = REACTIONS.slice(0, 5);

function Message({
  m,
  mine,
  chat,
  onReply,
  onCreateTask,
  nameOf,
}: {
  m: ChatMessage;
  mine: boolean;
  chat: ChatModel;
  onReply(): void;
  onCreateTask?(): void;
  nameOf(m: ChatMessage): string;
}) {
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(m.content);
  const [picking, setPicking] = useState(false);
  const edited = !!m.updatedAt && m.updatedAt !== m.createdAt;
  return (
    <li aria-label={`Message from ${mine ? "You" : nameOf(m)}`} className="group flex flex-col gap-0.5 rounded-md px-2 py-1 hover:bg-white/5">
      <div className="flex items-baseline gap-2 text-xs text-white/60">
        <span className="font-semibold text-white">{mine ? "You" : nameOf(m)}</span>
        <span>{new Date(m.createdAt).toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" })}</span>
        {edited ? <span>· edited</span> : null}
        {mine && !editing ? (
          <>
            <button className="ml-auto" onClick={() => setEditing(true)}>
              edit
            </button>
            <button onClick={() => void chat.del(m.id)}>delete</button>
          </>
        ) : null}
      </div>
      {m.replyTo ? <blockquote className="border-l-2 border-white/30 pl-2 text-xs text-white/60">{clip(m.replyTo.content, 140)}</blockquote> : null}
      {editing ? (
        <form
          onSubmit={(e) => {
            e.preventDefault();
            setEditing(false);
            if (draft.trim() && draft.trim() !== m.content) void chat.edit(m.id, draft.trim());
          }}
        >
          <input
            aria-label="Edit message"
            className="w-full rounded bg-black/30 px-2 py-1 text-sm"
            value={draft}
            onChange={(e) => setDraft(e.target.value)}
            autoFocus
          />
        </form>
      ) : m.content ? (
        <LinkedText text={m.content} />
      ) : null}
      {(m.attachments ?? []).map((a) => (
        <div key={a.fileId} className="rounded-md border border-white/10 px-2 py-1 text-xs" aria-label={`File ${a.name}`}>
          📎 {a.name} <span className="text-white/50">({Math.max(1, Math.round(a.size / 1024))} KB)</span>
        </div>
      ))}
      <ReactionCounts reactions={m.reactions} onReact={(e) => void chat.react(m.id, e)} />
      <div className="hidden gap-1 text-xs group-hover:flex">
        <button aria-label="Reply" onClick={onReply}>
          <Reply size={12} />
        </button>
        <button aria-label="Add reaction" onClick={() => setPicking((x) => !x)}>
          <Smile size={12} />
        </button>
        <CopyMessageButton text={m.content} />
        {onCreateTask && m.content.trim() ? (
          <button aria-label="Create task" onClick={onCreateTask}>
            <ClipboardList size={12} />
          </button>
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

export function ChatPanel({ chat, me }: { meetingId: string; chat: ChatModel; me: { userId: string | null; name: string } }) {
  const [text, setText] = useState("");
  const [replyTo, setReplyTo] = useState<ChatMessage | null>(null);
  const [picking, setPicking] = useState(false);
  const file = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const nameOf = (m: ChatMessage) => m.senderName || m.name || "Participant";
  const mayTask = hasPermission(useMemberContext().data, "collaboration.task.create");
  const [taskFor, setTaskFor] = useState<TaskSource | null>(null);

  useEffect(() => {
    list.current?.lastElementChild?.scrollIntoView?.({ block: "end" });
  }, [chat.messages.length]);

  const send = async () => {
    const content = text.trim();
    if (!content) return;
    const ok = await chat.send(content, replyTo?.id ?? null);
    if (ok) {
      setText("");
      setReplyTo(null);
    }
  };
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      {chat.messages.length ? (
        <ul ref={list} aria-label="Meeting chat" className="flex min-h-0 flex-1 flex-col gap-1 overflow-y-auto p-2">
          {chat.messages.map((m) => (
            <Message
              key={m.id}
              m={m}
              mine={m.userId === me.userId}
              chat={chat}
              onReply={() => setReplyTo(m)}
              onCreateTask={mayTask ? () => setTaskFor(m) : undefined}
              nameOf={nameOf}
            />
          ))}
        </ul>
      ) : (
        <p className="flex-1 p-4 text-center text-sm text-white/60">Meeting chat is available to everyone in the call.</p>
      )}
      {replyTo ? (
        <div className="flex items-center gap-2 border-t border-white/10 px-2 py-1 text-xs text-white/70">
          <span className="flex-1 truncate">
            Replying to {replyTo.userId === me.userId ? "yourself" : nameOf(replyTo)}: {clip(replyTo.content, 80)}
          </span>
          <button aria-label="Cancel reply" onClick={() => setReplyTo(null)}>
            ×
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
          ref={file}
          type="file"
          hidden
          onChange={(e) => {
            const f = e.target.files?.[0];
            e.target.value = "";
            if (f) void chat.upload(f);
          }}
        />
        <button type="button" aria-label="Attach file" onClick={() => file.current?.click()}>
          <Paperclip size={16} />
        </button>
        <div className="relative">
          <button type="button" aria-label="React" onClick={() => setPicking((x) => !x)}>
            <Smile size={16} />
          </button>
          {picking ? (
            <div className="absolute bottom-full mb-1 flex gap-1 rounded bg-neutral-800 p-1">
              {REACTIONS.map((e) => (
                <button
                  type="button"
                  key={e}
                  onClick={() => {
                    setPicking(false);
                    setText((t) => t + e);
                  }}
                >
                  {e}
                </button>
              ))}
            </div>
          ) : null}
        </div>
        <input
          aria-label="Message"
          placeholder="Type Something..."
          className="min-w-0 flex-1 rounded bg-black/30 px-2 py-1.5 text-sm"
          value={text}
          onChange={(e) => setText(e.target.value)}
          onPaste={(e) => {
            const files = [...e.clipboardData.files];
            if (!files.length) return;
            e.preventDefault();
            void (async () => {
              for (const f of files) await chat.upload(f);
            })();
          }}
        />
        <button type="submit" aria-label="Send message">
          <Send size={16} />
        </button>
      </form>
      <CreateTaskDialog message={taskFor} onClose={() => setTaskFor(null)} />
    </div>
  );
}
