// The social inbox: conversations filtered here, newest activity first; a conversation's messages
// (the networks' text, shown as text), replies with "Send & Resolve", the assistant and assignment.
import { useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { getMembers } from "@/api/members";
import { queryKeys } from "@/api/query";
import { useMemberContext } from "@/shell/member-context";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatDateTime } from "@/ui/dates";
import { mayAct } from "./access";
import { aiAssist, assignConversation, getConversation, replyToConversation, setConversationStatus } from "./api";
import { Avatar, ListState, NetworkBadge, StatusPill, cardClass, fieldClass } from "./bits";
import { filterConversations, replyPrompt, NO_FILTER, type Conversation, type InboxFilter } from "./inbox";
import { socialKey, useAccounts, useConversations, useOrg, useRefresh } from "./queries";

const LIMIT = 2000;

export default function Inbox() {
  const member = useMemberContext()?.member;
  const org = useOrg();
  const list = useConversations(true);
  const accounts = useAccounts();
  const members = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org!), enabled: !!org, staleTime: 60_000 });
  const refresh = useRefresh();
  const [f, setF] = useState<InboxFilter>(NO_FILTER);
  const [openId, setOpenId] = useState<string | null>(null);
  const shown = useMemo(() => filterConversations((list.data ?? []) as Conversation[], f), [list.data, f]);
  const current = openId ?? shown[0]?.id ?? null;
  const detail = useQuery({ queryKey: socialKey(org, "inbox", current), queryFn: () => getConversation(current!), enabled: !!current && !!org });
  const [reply, setReply] = useState("");
  const [busy, setBusy] = useState(false);
  const me = member?.id ?? "";
  const mayReply = mayAct(member, "social.inbox.reply");
  const mayAssign = mayAct(member, "social.inbox.assign");
  const memberName = (id: string | null | undefined) => {
    const u = members.data?.find((m) => m.userId === id)?.user;
    return u ? [u.firstName, u.lastName].filter(Boolean).join(" ") || u.email : "Unassigned";
  };

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
      await refresh();
    }
  };
  const send = (resolve: boolean) =>
    run(async () => {
      const c = detail.data!;
      await replyToConversation(c.id, reply);
      setReply("");
      // Resolved only once the reply went out.
      if (resolve) await setConversationStatus(c.id, "resolved");
      toast.success(resolve ? "Reply sent and conversation resolved" : "Reply sent");
    });
  const suggest = () =>
    run(async () => {
      const c = detail.data!;
      const r = await aiAssist({ kind: "inbox-reply", prompt: replyPrompt(c), provider: c.provider }).catch(() => null);
      if (r?.status === "ok" && r.text) setReply(r.text.slice(0, LIMIT));
      else toast.error("AI assistant unavailable");
    });
  const assign = (id: string, who: string | null) => run(async () => void (await assignConversation(id, who)));
  const setStatus = (id: string, status: string) => run(async () => void (await setConversationStatus(id, status)));

  const c = detail.data;
  return (
    <div className="space-y-4">
      <h2 className="text-lg font-semibold">Social Inbox</h2>
      <div className="flex flex-wrap gap-2" role="group" aria-label="Filters">
        <input
          aria-label="Search conversations"
          placeholder="Search…"
          className={`${fieldClass} w-56`}
          value={f.search}
          onChange={(e) => setF({ ...f, search: e.target.value })}
        />
        <select aria-label="Account" className={fieldClass} value={f.accountId} onChange={(e) => setF({ ...f, accountId: e.target.value })}>
          <option value="">All accounts</option>
          {(accounts.data ?? []).map((a) => (
            <option key={a.id} value={a.id}>
              {a.displayName}
            </option>
          ))}
        </select>
        <select aria-label="Status" className={fieldClass} value={f.status} onChange={(e) => setF({ ...f, status: e.target.value })}>
          <option value="">All statuses</option>
          {["open", "assigned", "resolved", "escalated"].map((s) => (
            <option key={s}>{s}</option>
          ))}
        </select>
        <select aria-label="Assignee" className={fieldClass} value={f.assignee} onChange={(e) => setF({ ...f, assignee: e.target.value })}>
          <option value="">Everyone</option>
          <option value="unassigned">Unassigned</option>
          {(members.data ?? []).map((m) => (
            <option key={m.userId} value={m.userId}>
              {memberName(m.userId)}
            </option>
          ))}
        </select>
      </div>
      <div className="flex min-h-0 gap-4">
        <div className="w-80 shrink-0">
          <ListState loading={list.isLoading} error={list.error} empty="No conversations match the current filters." isEmpty={!shown.length}>
            <ul aria-label="Conversations" className="space-y-1">
              {shown.map((x) => (
                <li key={x.id}>
                  <button
                    type="button"
                    aria-current={x.id === current ? "true" : undefined}
                    onClick={() => setOpenId(x.id)}
                    className={`flex w-full items-start gap-2 rounded-md p-2 text-left text-sm ${x.id === current ? "bg-primary-subtle" : "hover:bg-surface-elevated"}`}
                  >
                    <Avatar name={x.participantName ?? "?"} size={28} />
                    <span className="min-w-0 flex-1">
                      <span className="block truncate font-medium">{x.participantName}</span>
                      <span className="block truncate text-xs text-text-muted">{x.subject}</span>
                    </span>
                    <StatusPill status={x.status} />
                  </button>
                  {mayAssign && !x.assigneeId ? (
                    <Button size="sm" variant="ghost" disabled={busy} onClick={() => void assign(x.id, me)}>
                      Assign to me
                    </Button>
                  ) : null}
                </li>
              ))}
            </ul>
          </ListState>
        </div>
        {c ? (
          <section aria-label="Conversation" className={`${cardClass} min-w-0 flex-1 space-y-3`}>
            <header className="flex flex-wrap items-center gap-2">
              <h3 className="font-semibold">{c.participantName}</h3>
              <span className="text-xs text-text-muted">{c.participantHandle}</span>
              <NetworkBadge provider={c.provider} />
              <StatusPill status={c.status} />
            </header>
            <div className="flex flex-wrap items-center gap-2 text-sm">
              {mayAssign ? (
                <select aria-label="Assigned to" className={fieldClass} value={c.assigneeId ?? ""} onChange={(e) => void assign(c.id, e.target.value || null)}>
                  <option value="">Unassigned</option>
                  {(members.data ?? []).map((m) => (
                    <option key={m.userId} value={m.userId}>
                      {memberName(m.userId)}
                    </option>
                  ))}
                </select>
              ) : (
                <span>Assigned to {memberName(c.assigneeId)}</span>
              )}
              {mayReply && c.status !== "resolved" ? (
                <Button size="sm" variant="ghost" disabled={busy} onClick={() => void setStatus(c.id, "resolved")}>
                  Mark Resolved
                </Button>
              ) : null}
            </div>
            {c.messages?.length ? (
              <ol aria-label="Messages" className="space-y-2">
                {c.messages.map((m) => (
                  <li
                    key={m.id}
                    className={`max-w-[80%] rounded-lg p-2 text-sm ${m.direction === "outbound" ? "ml-auto bg-primary-subtle" : "bg-surface-elevated"}`}
                  >
                    <div className="text-xs text-text-muted">
                      {m.authorName} · {formatDateTime(m.sentAt)}
                    </div>
                    {/* The networks' text is shown as text, never as markup. */}
                    <p className="whitespace-pre-wrap break-words">{m.body}</p>
                  </li>
                ))}
              </ol>
            ) : (
              <p className="text-sm text-text-muted">No messages synced for this conversation yet.</p>
            )}
            {mayReply ? (
              <div className="space-y-2">
                <textarea
                  aria-label="Reply"
                  className={`${fieldClass} h-24 w-full py-2`}
                  maxLength={LIMIT}
                  value={reply}
                  onChange={(e) => setReply(e.target.value)}
                />
                <div className="flex flex-wrap items-center gap-2">
                  <span className="text-xs text-text-muted">
                    {reply.length}/{LIMIT}
                  </span>
                  <Button size="sm" variant="ghost" disabled={busy} onClick={() => void suggest()}>
                    Generate Reply
                  </Button>
                  <Button size="sm" variant="secondary" disabled={busy || !reply.trim()} onClick={() => void send(false)}>
                    Send Reply
                  </Button>
                  <Button size="sm" disabled={busy || !reply.trim()} onClick={() => void send(true)}>
                    Send & Resolve
                  </Button>
                </div>
              </div>
            ) : null}
          </section>
        ) : null}
      </div>
    </div>
  );
}
