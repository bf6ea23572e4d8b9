// The mail view's frame: the left column (Compose, mailbox picker, folders with counts, labels, the
// setup tabs), search, Refresh and the mailbox's status, then the list, a thread or the draft rows,
// with the compose windows over it all.
import { useEffect, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Plus, RefreshCw } from "lucide-react";
import { useMainStore } from "@/store/main";
import { useAreaPermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { afterThreadChange, mail, useDrafts, useLabels, useMailboxes, useUnread } from "./api";
import { useComposeStore } from "./compose-store";
import { ComposeWindows } from "./ComposeWindow";
import { DraftRows } from "./DraftRows";
import { FOLDERS, folderCounts, isFolder } from "./rules";
import { SetupTab } from "./setup/SetupTab";
import { ThreadList } from "./ThreadList";
import { ThreadView } from "./ThreadView";
import type { ComposeSeed, Mailbox } from "./types";

const SEARCH_PLACEHOLDER = "Search mail  (from:, subject:, has:attachment, is:unread, after:2025/01/01)";

function statusColour(status: string): string {
  if (status === "active" || status === "syncing") return "bg-green-500";
  if (status === "error") return "bg-red-500";
  return "bg-gray-400";
}

function useSetupTabs(): Array<[string, string]> {
  const domains = useAreaPermission("email.domain.view");
  const migration = useAreaPermission("email.migration.view");
  const admin = [
    useAreaPermission("email.admin.view"),
    useAreaPermission("email.domain.manage"),
    useAreaPermission("email.migration.view"),
    useAreaPermission("email.audit.view"),
    useAreaPermission("email.delivery.view"),
  ].some(Boolean);
  const tabs: Array<[string, string] | null> = [
    ["accounts", "Accounts"],
    domains ? ["domains", "Domains & DNS"] : null,
    migration ? ["migration", "Migration"] : null,
    ["settings", "Signatures & Rules"],
    ["contacts", "Contacts"],
    admin ? ["admin", "Administration"] : null,
  ];
  return tabs.filter((t): t is [string, string] => t !== null);
}

function NewLabel({ mailboxId }: { mailboxId: string }) {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("");
  const qc = useQueryClient();
  return (
    <>
      <button
        type="button"
        aria-label="Create label"
        title="Create label"
        className="rounded p-0.5 hover:bg-surface-elevated"
        onClick={() => setOpen((o) => !o)}
      >
        <Plus size={13} />
      </button>
      {open ? (
        <form
          className="w-full px-2"
          onSubmit={async (e) => {
            e.preventDefault();
            const n = name.trim();
            if (!n) return;
            await mail.createLabel(mailboxId, n).catch(() => {});
            void qc.invalidateQueries({ queryKey: ["email", "labels"] });
            setName("");
            setOpen(false);
          }}
        >
          <input
            autoFocus
            aria-label="Label name"
            placeholder="Label name"
            className="w-full rounded border border-border bg-background px-2 py-0.5 text-sm"
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
        </form>
      ) : null}
    </>
  );
}

export default function EmailPage() {
  const tab = useMainStore((s) => s.emailTab) ?? "inbox";
  const setTab = useMainStore((s) => s.setEmailTab);
  const mailboxes = useMailboxes();
  const unread = useUnread();
  const qc = useQueryClient();
  const [picked, setPicked] = useState<string | null>(null);
  const boxes: Mailbox[] = mailboxes.data ?? [];
  const mailbox = boxes.find((b) => b.id === picked) ?? boxes[0] ?? null;
  const labels = useLabels(mailbox?.id);
  const drafts = useDrafts(mailbox?.id);
  const [labelId, setLabelId] = useState<string | null>(null);
  const [threadId, setThreadId] = useState<string | null>(null);
  const [text, setText] = useState("");
  const [search, setSearch] = useState("");
  const searchRef = useRef<HTMLInputElement>(null);
  const openCompose = useComposeStore((s) => s.open);
  const setupTabs = useSetupTabs();
  const folder = isFolder(tab) ? tab : null;
  const counts = folderCounts(mailbox, unread.data, drafts.data?.length ?? 0);

  const compose = (seed: ComposeSeed) => {
    if (!mailbox) return;
    openCompose({ mailboxId: mailbox.id, ...seed });
  };
  const composeRef = useRef(compose);
  composeRef.current = compose;

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const t = e.target as HTMLElement | null;
      const typing = !!t && (t.tagName === "INPUT" || t.tagName === "TEXTAREA" || t.tagName === "SELECT" || t.isContentEditable);
      if (typing) return;
      if (e.key === "/") {
        e.preventDefault();
        searchRef.current?.focus();
      } else if ((e.key === "c" || e.key === "C") && !e.ctrlKey && !e.altKey && !e.metaKey) {
        e.preventDefault();
        composeRef.current({});
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  const chooseFolder = (f: string) => {
    setTab(f);
    setLabelId(null);
    setThreadId(null);
    setText("");
    setSearch("");
  };

  const main = () => {
    if (!folder) return <SetupTab tab={tab} mailbox={mailbox} mailboxes={boxes} />;
    if (!mailbox) {
      if (mailboxes.isLoading) return <p className="p-4 text-sm text-text-muted">Loading mail…</p>;
      return <p className="p-4 text-sm text-text-muted">No mailbox connected yet — open Accounts to connect one.</p>;
    }
    if (threadId) return <ThreadView key={threadId} id={threadId} ownAddress={mailbox.emailAddress} onBack={() => setThreadId(null)} onOpen={compose} />;
    if (!search && !labelId && (folder === "drafts" || folder === "scheduled")) return <DraftRows folder={folder} mailboxId={mailbox.id} onOpen={compose} />;
    return <ThreadList list={{ mailboxId: mailbox.id, folder, labelId, search }} onOpenThread={setThreadId} onCompose={compose} />;
  };

  const entry = (key: string, label: string, active: boolean, onClick: () => void, count = 0) => (
    <button
      key={key}
      type="button"
      aria-current={active ? "page" : undefined}
      className={`flex w-full items-center justify-between rounded-md px-2 py-1 text-left text-sm ${active ? "bg-primary/15 font-semibold text-primary" : "hover:bg-surface-elevated"}`}
      onClick={onClick}
    >
      <span className="truncate">{label}</span>
      {count ? <span className="text-xs">{count}</span> : null}
    </button>
  );

  return (
    <div data-testid="page" data-view="email" className="flex h-full min-h-0">
      <aside className="flex w-56 shrink-0 flex-col gap-1 overflow-auto border-r border-border p-3">
        <h1 className="px-2 text-lg font-semibold">Email</h1>
        <Button className="mb-2" disabled={!mailbox} onClick={() => compose({})}>
          Compose
        </Button>
        {boxes.length > 1 ? (
          <select
            aria-label="Mailbox"
            className="mb-2 rounded-md border border-border bg-background px-2 py-1 text-sm"
            value={mailbox?.id ?? ""}
            onChange={(e) => (setPicked(e.target.value), setThreadId(null))}
          >
            {boxes.map((b) => (
              <option key={b.id} value={b.id}>
                {b.emailAddress}
              </option>
            ))}
          </select>
        ) : null}
        <nav aria-label="Folders">{FOLDERS.map(([k, label]) => entry(k, label, folder === k && !labelId && !search, () => chooseFolder(k), counts[k]))}</nav>
        <div className="mt-3 flex flex-wrap items-center justify-between px-2 text-xs font-semibold uppercase text-text-muted">
          Labels
          {mailbox ? <NewLabel mailboxId={mailbox.id} /> : null}
        </div>
        <nav aria-label="Labels">
          {(labels.data ?? [])
            .filter((l) => !l.role)
            .map((l) =>
              entry(l.id, l.name, labelId === l.id, () => {
                setTab("inbox");
                setLabelId(l.id);
                setThreadId(null);
                setSearch("");
                setText("");
              }),
            )}
        </nav>
        <nav aria-label="Mail setup" className="mt-3 border-t border-border pt-2">
          {setupTabs.map(([k, label]) => entry(k, label, tab === k, () => (setTab(k), setThreadId(null))))}
        </nav>
      </aside>
      <div className="flex min-w-0 flex-1 flex-col">
        <div className="flex items-center gap-2 border-b border-border p-2">
          <form
            className="flex-1"
            role="search"
            onSubmit={(e) => {
              e.preventDefault();
              const q = text.trim();
              if (!q) return;
              setSearch(q);
              setThreadId(null);
              if (!folder) setTab("inbox");
            }}
          >
            <input
              ref={searchRef}
              type="search"
              aria-label="Search mail"
              placeholder={SEARCH_PLACEHOLDER}
              className="w-full rounded-md border border-border bg-background px-3 py-1.5 text-sm"
              value={text}
              onChange={(e) => {
                setText(e.target.value);
                if (!e.target.value) setSearch("");
              }}
              onKeyDown={(e) => {
                if (e.key === "Escape") {
                  setText("");
                  setSearch("");
                  e.currentTarget.blur();
                }
              }}
            />
          </form>
          <Button
            size="sm"
            variant="secondary"
            onClick={() => {
              void qc.invalidateQueries({ queryKey: ["email", "mailboxes"] });
              if (mailbox)
                void mail.sync(mailbox.id).then(
                  () => afterThreadChange(qc),
                  () => {},
                );
            }}
          >
            <RefreshCw size={14} /> Refresh
          </Button>
          {mailbox ? (
            <span className="flex items-center gap-1.5 text-sm text-text-muted">
              <span
                data-testid="mailbox-status"
                title={mailbox.statusReason || mailbox.status}
                className={`inline-block h-2 w-2 rounded-full ${statusColour(mailbox.status)}`}
              />
              {mailbox.emailAddress}
            </span>
          ) : mailboxes.isSuccess ? (
            <Button size="sm" onClick={() => setTab("accounts")}>
              Connect a mailbox to get started
            </Button>
          ) : null}
        </div>
        {main()}
      </div>
      <ComposeWindows mailboxes={boxes} />
    </div>
  );
}
