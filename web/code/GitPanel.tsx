// The Git tab: connect a repository through a provider connection, then branches, pull, commit,
// compare and the newest commits.
import { useState } from "react";
import { openExternal } from "@/native/opener";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import type { useCodeMutations, Workspace } from "./api";
import { committedText, connectionName, currentBranch, STATUS_LETTER } from "./git";
import { useBranches, useCommits, useConnections, useDiff, useGitMutations, useRepositories } from "./git-api";
import type { OpenFiles } from "./open-files";
import { PullRequests, type PrProps } from "./PullRequests";
import type { DiffTarget } from "./DiffView";
import { usePull } from "./RepoMenus";
import { formatDateTime } from "@/ui/dates";

const FIELD = "min-w-0 rounded border border-border bg-surface px-1.5 py-0.5 text-xs";
const H = "text-xs font-semibold uppercase text-text-muted";

interface Props {
  w: Workspace;
  canEdit: boolean;
  manage: boolean;
  files: OpenFiles | null;
  m: ReturnType<typeof useCodeMutations>;
  onDiff(d: DiffTarget): void;
  prs: Omit<PrProps, "w" | "canEdit" | "manage" | "onDiff">;
}

export function GitPanel(p: Props) {
  return p.w.repository ? <Connected {...p} /> : <NotConnected {...p} />;
}

function NotConnected({ w, manage }: Props) {
  const g = useGitMutations(w.id);
  const conns = useConnections();
  const [connectionId, setConnectionId] = useState("");
  const [name, setName] = useState("");
  const [token, setToken] = useState("");
  const [choosing, setChoosing] = useState(false);
  const repos = useRepositories(choosing ? connectionId : "");
  const save = () =>
    g.saveConnection.mutate(
      { name: connectionName(name), token },
      {
        onSuccess: (c) => {
          setConnectionId(c.id);
          setName("");
          toast.success("Connection saved");
        },
        // The token leaves the form whether or not the provider took it.
        onSettled: () => setToken(""),
      },
    );
  return (
    <div className="flex flex-col gap-3 p-3 text-sm">
      <p className="text-xs text-text-muted">Connect a git repository to sync code, browse branches, and create pull requests.</p>
      {manage && (
        <section aria-label="Connect repository" className="flex flex-col gap-2">
          <h3 className={H}>Connect repository</h3>
          <h4 className="text-xs font-medium">Provider connection</h4>
          <select
            aria-label="Provider connection"
            value={connectionId}
            onChange={(e) => {
              setConnectionId(e.target.value);
              setChoosing(false);
            }}
            className={FIELD}
          >
            <option value="">Select a connection…</option>
            {(conns.data ?? []).map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </select>
          <span className="text-xs text-text-muted">…or add a new one</span>
          <input
            value={name}
            onChange={(e) => setName(e.target.value)}
            placeholder="Connection name (e.g. Acme GitHub)"
            aria-label="Connection name"
            className={FIELD}
          />
          <input
            type="password"
            autoComplete="off"
            value={token}
            onChange={(e) => setToken(e.target.value)}
            placeholder="GitHub personal access token (repo scope)"
            aria-label="Access token"
            className={FIELD}
          />
          <Button size="sm" variant="secondary" disabled={!token || g.saveConnection.isPending} onClick={save}>
            Save connection
          </Button>
          <Button size="sm" disabled={!connectionId} onClick={() => setChoosing(true)}>
            Choose repository →
          </Button>
          {choosing && connectionId && (
            <div className="flex flex-col gap-1">
              <h4 className="text-xs font-medium">Repositories</h4>
              {repos.data && !repos.data.length && <p className="text-xs text-text-muted">No repositories visible to this token.</p>}
              {(repos.data ?? []).map((r) => (
                <button
                  key={r.externalId}
                  className="flex items-center gap-2 rounded px-1 py-0.5 text-left hover:bg-surface-elevated"
                  onClick={() => g.connect.mutate({ connectionId, repoFullName: r.fullName })}
                >
                  <span className="min-w-0 flex-1 truncate">{r.fullName}</span>
                  {r.isPrivate && <span className="rounded bg-surface-elevated px-1 text-[10px]">private</span>}
                </button>
              ))}
            </div>
          )}
        </section>
      )}
    </div>
  );
}

function Connected({ w, canEdit, manage, files, m, onDiff, prs }: Props) {
  const g = useGitMutations(w.id);
  const current = currentBranch(w);
  const [branch, setBranch] = useState(current);
  const branches = useBranches(w.id, true);
  const commits = useCommits(w.id, branch, true);
  const [newBranch, setNewBranch] = useState<string | null>(null);
  const [message, setMessage] = useState("");
  const [base, setBase] = useState("");
  const [head, setHead] = useState("");
  const diff = useDiff(w.id, base, head);
  const repo = w.repository!;

  const { pull, busy } = usePull(w, manage, files, m);
  const commit = async () => {
    // The commit takes the server's files: an edit still waiting for its save timer goes first.
    const failed = files ? await files.saveAll() : null;
    if (failed) return void toast.error(`Could not save ${failed}; nothing was committed`);
    g.commit.mutate(
      { message: message.trim(), branch },
      {
        onSuccess: (r) => {
          toast.success(committedText(r));
          setMessage("");
        },
      },
    );
  };
  const branchSelect = (label: string, value: string, set: (v: string) => void, placeholder?: string) => (
    <select aria-label={label} value={value} onChange={(e) => set(e.target.value)} className={FIELD}>
      {placeholder !== undefined && <option value="">{placeholder}</option>}
      {(branches.data ?? []).map((b) => (
        <option key={b.name} value={b.name}>
          {b.name}
        </option>
      ))}
    </select>
  );
  return (
    <div className="flex flex-col gap-3 p-3 text-sm">
      <div className="flex items-center gap-2">
        <button className="min-w-0 flex-1 truncate text-left text-primary hover:underline" onClick={() => void openExternal(repo.url)}>
          {repo.name}
        </button>
        {manage && (
          <Button size="sm" variant="secondary" onClick={() => g.disconnect.mutate()}>
            Disconnect
          </Button>
        )}
      </div>
      <div className="flex items-center gap-2">
        {branchSelect("Branch", branch, setBranch)}
        {canEdit && (
          <Button size="sm" variant="secondary" onClick={() => setNewBranch(newBranch === null ? "" : null)}>
            New branch
          </Button>
        )}
      </div>
      {newBranch !== null && (
        <form
          className="flex gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            const name = newBranch.trim();
            if (name)
              g.createBranch.mutate(
                { name, fromRef: branch },
                {
                  onSuccess: () => {
                    toast.success("Branch created");
                    setNewBranch(null);
                    setBranch(name);
                  },
                },
              );
          }}
        >
          <input
            autoFocus
            value={newBranch}
            onChange={(e) => setNewBranch(e.target.value)}
            placeholder="feature/my-branch"
            aria-label="New branch name"
            className={`${FIELD} flex-1`}
          />
          <Button size="sm" type="submit" disabled={!newBranch.trim()}>
            Create
          </Button>
        </form>
      )}
      {canEdit && (
        <>
          <Button size="sm" variant="secondary" disabled={busy !== null} onClick={() => void pull(branch, "pull")}>
            Pull into workspace
          </Button>
          <section aria-label="Commit" className="flex flex-col gap-1">
            <textarea
              value={message}
              onChange={(e) => setMessage(e.target.value)}
              placeholder="Commit message…"
              aria-label="Commit message"
              rows={2}
              className={FIELD}
            />
            <Button size="sm" title={`Commit workspace files to ${branch}`} disabled={!message.trim() || g.commit.isPending} onClick={() => void commit()}>
              Commit
            </Button>
          </section>
        </>
      )}
      <section aria-label="Compare branches" className="flex flex-col gap-1">
        <h3 className={H}>Compare branches</h3>
        <div className="flex items-center gap-1">
          {branchSelect("Base branch", base, setBase, "base…")}
          <span>→</span>
          {branchSelect("Head branch", head, setHead, "head…")}
        </div>
        {base && head && (base === head || (diff.data && !diff.data.length)) && <p className="text-xs text-text-muted">No differences.</p>}
        {base !== head &&
          (diff.data ?? []).map((d) => (
            <button
              key={d.path}
              className="flex items-center gap-2 rounded px-1 text-left font-mono text-xs hover:bg-surface-elevated"
              aria-label={`Changed ${d.path}`}
              onClick={() => onDiff({ path: d.path, base, head })}
            >
              <span className="w-3 font-semibold">{STATUS_LETTER[d.status]}</span>
              <span className="min-w-0 flex-1 truncate">{d.path}</span>
              <span className="text-green-600">+{d.additions}</span>
              <span className="text-red-600">−{d.deletions}</span>
            </button>
          ))}
      </section>
      <section aria-label="Commits" className="flex flex-col gap-1">
        <h3 className={H}>Commits · {branch}</h3>
        {commits.data && !commits.data.length && <p className="text-xs text-text-muted">No commits.</p>}
        {(commits.data ?? []).slice(0, 12).map((c) => (
          <div key={c.sha + c.date} className="text-xs">
            <span className="font-mono text-text-muted">{c.sha.slice(0, 7)}</span> {c.message}
            <div className="text-text-muted">
              {c.author} · {formatDateTime(c.date)}
            </div>
          </div>
        ))}
      </section>
      <PullRequests w={w} canEdit={canEdit} manage={manage} onDiff={onDiff} {...prs} />
    </div>
  );
}
