// Outreach: the approval queue, every message, the classified replies and the suppression list. The
// four lists poll every 5 s while the screen is open (their counts head the tabs). Reply bodies come
// from outside senders and are shown as text only.
import { useState } from "react";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { SkeletonRows } from "@/ui/misc";
import { send } from "./api";
import { canEdit, canSimulateReply, validAddress } from "./campaign";
import { GrowthLink, LoadFailed, Pager, SELECT, ToneBadge, Read } from "./common";
import { approveMessage, MessageEditor, sendMessage, SimulateReply, type Draft } from "./MessageEditor";
import { useMessages, useRefreshAll, useReplies, useSuppression, type OutreachMessage } from "./outreach-api";
import { growthDate, intentLook, relativeTime, words } from "./vocab";
import { approveAndSend } from "./campaign";

const STATUSES = ["DRAFT", "PENDING_APPROVAL", "APPROVED", "QUEUED", "SENT", "DELIVERED", "OPENED", "REPLIED", "BOUNCED", "FAILED"];
type Tab = "queue" | "all" | "replies" | "suppression";

export function OutreachView() {
  const pending = useMessages({ status: "PENDING_APPROVAL", pageSize: 50 });
  const replies = useReplies();
  const suppression = useSuppression();
  const [tab, setTab] = useState<Tab>("queue");
  const [editing, setEditing] = useState<Draft | null>(null);
  const [replyTo, setReplyTo] = useState<string | null>(null);
  const refreshAll = useRefreshAll();
  const sendAll = async () => {
    try {
      const r = await send<{ queued: number }>("POST", "/outreach/send-approved", {});
      toast.success(`${r.queued} queued`);
    } catch (e) {
      errorToast(e);
    } finally {
      void refreshAll();
    }
  };
  const tabs: Array<[Tab, string]> = [
    ["queue", `Approval queue (${pending.data?.total ?? 0})`],
    ["all", "All messages"],
    ["replies", `Replies (${replies.data?.total ?? 0})`],
    ["suppression", `Suppression (${suppression.data?.length ?? 0})`],
  ];
  return (
    <section className="flex flex-col gap-4 p-6">
      <header className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h1 className="text-xl font-semibold">Outreach</h1>
          <p className="text-sm text-text-muted">AI-drafted messages — human approval by default.</p>
        </div>
        <Button onClick={() => void sendAll()}>Send all approved</Button>
      </header>
      <div role="tablist" className="flex gap-1 border-b border-border">
        {tabs.map(([id, label]) => (
          <button
            key={id}
            role="tab"
            type="button"
            aria-selected={tab === id}
            onClick={() => setTab(id)}
            className={`px-3 py-2 text-sm ${tab === id ? "border-b-2 border-primary font-medium" : "text-text-muted"}`}
          >
            {label}
          </button>
        ))}
      </div>
      <div role="tabpanel">
        {tab === "queue" ? <Queue list={pending} onEdit={setEditing} /> : null}
        {tab === "all" ? <AllMessages onEdit={setEditing} onReply={setReplyTo} /> : null}
        {tab === "replies" ? <Replies list={replies} /> : null}
        {tab === "suppression" ? <Suppression list={suppression} /> : null}
      </div>
      {editing ? <MessageEditor draft={editing} title="Edit message" onClose={() => setEditing(null)} /> : null}
      {replyTo ? <SimulateReply messageId={replyTo} onClose={() => setReplyTo(null)} /> : null}
    </section>
  );
}

type MessagesRead = ReturnType<typeof useMessages>;

function Recipient({ m }: { m: OutreachMessage }) {
  return <span className="text-text-muted">{m.contact ? `${m.contact.name} (${m.contact.email ?? "no email"})` : "No contact"}</span>;
}

function Queue({ list, onEdit }: { list: MessagesRead; onEdit: (d: Draft) => void }) {
  const refreshAll = useRefreshAll();
  const act = async (work: () => Promise<unknown>, done: string) => {
    try {
      await work();
      toast.success(done);
    } catch (e) {
      errorToast(e);
    } finally {
      void refreshAll();
    }
  };
  if (list.isError && !list.data) return <LoadFailed error={list.error} retry={() => void list.refetch()} />;
  if (!list.data) return <SkeletonRows rows={4} />;
  if (!list.data.items.length) return <p className="text-sm text-text-muted">Nothing pending — generate messages from company pages.</p>;
  return (
    <ul className="flex flex-col gap-3" aria-label="Approval queue">
      {list.data.items.map((m) => (
        <li key={m.id} className="flex flex-col gap-2 rounded-md border border-border p-3 text-sm" data-testid="queue-item">
          <div className="flex flex-wrap items-center gap-2">
            <GrowthLink href={`/companies/${m.companyId}`}>{m.company?.name ?? "—"}</GrowthLink>
            <Recipient m={m} />
            <span className="ml-auto text-xs text-text-muted">{relativeTime(m.createdAt)}</span>
          </div>
          <p className="font-medium">{m.subject}</p>
          <p className="line-clamp-3 whitespace-pre-wrap text-text-muted">{m.body}</p>
          <div className="flex gap-2">
            <Button size="sm" variant="secondary" onClick={() => onEdit(m)}>
              Edit
            </Button>
            <Button size="sm" variant="secondary" onClick={() => void act(() => approveMessage(m.id), "Approved")}>
              Approve
            </Button>
            <Button
              size="sm"
              disabled={!m.contact?.email}
              title={m.contact?.email ? undefined : "The contact has no email address"}
              onClick={() =>
                void act(
                  () => approveAndSend({ save: async () => undefined, approve: () => approveMessage(m.id), send: () => sendMessage(m.id) }),
                  "Queued to send",
                )
              }
            >
              Send
            </Button>
          </div>
        </li>
      ))}
    </ul>
  );
}

function AllMessages({ onEdit, onReply }: { onEdit: (d: Draft) => void; onReply: (id: string) => void }) {
  const [status, setStatus] = useState("");
  const [page, setPage] = useState(1);
  const list = useMessages({ status, page, pageSize: 25 });
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-center gap-2">
        <select
          aria-label="Status"
          className={SELECT}
          value={status}
          onChange={(e) => {
            setStatus(e.target.value);
            setPage(1);
          }}
        >
          <option value="">All statuses</option>
          {STATUSES.map((s) => (
            <option key={s} value={s}>
              {words(s)}
            </option>
          ))}
        </select>
      </div>
      <Read query={list} rows={6}>
        {(data) =>
          !data.items.length ? (
            <p className="text-sm text-text-muted">No messages yet.</p>
          ) : (
            <>
              <table className="w-full text-sm" aria-label="All messages">
                <thead className="text-left text-xs text-text-muted">
                  <tr>
                    <th className="py-1">Company</th>
                    <th>Contact</th>
                    <th>Subject</th>
                    <th>Status</th>
                    <th>Created</th>
                    <th />
                  </tr>
                </thead>
                <tbody className="divide-y divide-border">
                  {data.items.map((m) => (
                    <tr key={m.id}>
                      <td className="py-1.5">
                        <GrowthLink href={`/companies/${m.companyId}`}>{m.company?.name ?? "—"}</GrowthLink>
                      </td>
                      <td>{m.contact?.email ?? m.contact?.name ?? "—"}</td>
                      <td className="max-w-xs truncate">{m.subject}</td>
                      <td title={m.error ?? undefined}>{words(m.status)}</td>
                      <td className="whitespace-nowrap text-text-muted">{growthDate(m.createdAt)}</td>
                      <td className="whitespace-nowrap text-right">
                        {canEdit(m.status) ? (
                          <Button size="sm" variant="ghost" onClick={() => onEdit(m)}>
                            Edit
                          </Button>
                        ) : null}
                        {canSimulateReply(m.status) ? (
                          <Button size="sm" variant="ghost" onClick={() => onReply(m.id)}>
                            Simulate reply
                          </Button>
                        ) : null}
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
              <Pager page={page} totalPages={data.totalPages} onPage={setPage} busy={list.isPlaceholderData} />
            </>
          )
        }
      </Read>
    </div>
  );
}

function Replies({ list }: { list: ReturnType<typeof useReplies> }) {
  if (list.isError && !list.data) return <LoadFailed error={list.error} retry={() => void list.refetch()} />;
  if (!list.data) return <SkeletonRows rows={4} />;
  return (
    <div className="flex flex-col gap-2">
      <h2 className="text-sm font-semibold">Replies — AI classified</h2>
      {!list.data.items.length ? <p className="text-sm text-text-muted">No replies yet.</p> : null}
      <ul className="flex flex-col gap-3" aria-label="Replies">
        {list.data.items.map((r) => {
          const look = intentLook(r.intent);
          return (
            <li key={r.id} className="flex flex-col gap-1 rounded-md border border-border p-3 text-sm" data-testid="reply">
              <div className="flex flex-wrap items-center gap-2">
                <span className="font-medium">{r.company?.name ?? "—"}</span>
                <span className="text-text-muted">{r.contact?.email ?? r.contact?.name ?? ""}</span>
                <ToneBadge tone={look.tone}>
                  {look.label}
                  {r.intent && r.intentConfidence != null ? ` · ${Math.round(r.intentConfidence * 100)}%` : ""}
                </ToneBadge>
                <span className="ml-auto text-xs text-text-muted">{relativeTime(r.receivedAt)}</span>
              </div>
              <p className="whitespace-pre-wrap break-words">{r.body}</p>
              {r.suggestedNextAction ? <p className="text-xs text-text-muted">Next: {r.suggestedNextAction}</p> : null}
            </li>
          );
        })}
      </ul>
    </div>
  );
}

function Suppression({ list }: { list: ReturnType<typeof useSuppression> }) {
  const [email, setEmail] = useState("");
  const [busy, setBusy] = useState(false);
  const act = async (work: () => Promise<unknown>, done: string) => {
    setBusy(true);
    try {
      await work();
      toast.success(done);
      return true;
    } catch (e) {
      errorToast(e);
      return false;
    } finally {
      setBusy(false);
      void list.refetch();
    }
  };
  const add = async () => {
    if (await act(() => send("POST", "/outreach/suppression", { email: email.trim(), reason: "manual" }), "Suppressed")) setEmail("");
  };
  return (
    <div className="flex flex-col gap-3">
      <h2 className="text-sm font-semibold">Suppression list — never emailed</h2>
      <form
        className="flex max-w-md gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          if (validAddress(email)) void add();
        }}
      >
        <Input aria-label="Address to suppress" placeholder="name@company.com" value={email} onChange={(e) => setEmail(e.target.value)} />
        <Button type="submit" disabled={busy || !validAddress(email)}>
          Add
        </Button>
      </form>
      <Read query={list} rows={3}>
        {(data) =>
          !data.length ? (
            <p className="text-sm text-text-muted">Suppression list is empty.</p>
          ) : (
            <ul className="flex flex-col divide-y divide-border text-sm" aria-label="Suppression list">
              {data.map((s) => (
                <li key={s.id} className="flex flex-wrap items-center gap-3 py-1.5">
                  <span className="font-medium">{s.email}</span>
                  <span className="text-text-muted">{s.reason}</span>
                  <span className="text-text-muted">{s.source}</span>
                  <span className="text-xs text-text-muted">{growthDate(s.createdAt)}</span>
                  <Button
                    size="sm"
                    variant="ghost"
                    className="ml-auto"
                    disabled={busy}
                    onClick={() => void act(() => send("DELETE", `/outreach/suppression/${encodeURIComponent(s.email)}`), "Removed")}
                  >
                    Remove
                  </Button>
                </li>
              ))}
            </ul>
          )
        }
      </Read>
    </div>
  );
}
