// The header's repository menu, branch menu and sync button. Checking out a branch and syncing
// replace the workspace's files, so pending edits are saved first and a failed save stops them.
import * as Menu from "@radix-ui/react-dropdown-menu";
import { GitBranch, RefreshCw } from "lucide-react";
import { useState } from "react";
import { openExternal } from "@/native/opener";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import type { useCodeMutations, Workspace } from "./api";
import { checkedOutText, currentBranch, pulledText } from "./git";
import { useBranches, useGitMutations } from "./git-api";
import type { OpenFiles } from "./open-files";

const ITEM = "cursor-pointer rounded-md px-2 py-1.5 outline-none data-[highlighted]:bg-surface-elevated";
const CONTENT = "z-50 min-w-48 rounded-lg border border-border bg-surface p-1 text-sm text-text shadow-lg";

interface Props {
  w: Workspace;
  canEdit: boolean;
  manage: boolean;
  files: OpenFiles | null;
  m: ReturnType<typeof useCodeMutations>;
  onSourceControl(): void;
  onNewBranch(): void;
}

/** Pulls a branch into the workspace: a checkout closes every tab first (and a manager's checkout
 * makes the branch the workspace's), a pull or sync keeps them and reads clean ones again. */
export function usePull(w: Workspace, manage: boolean, files: OpenFiles | null, m: ReturnType<typeof useCodeMutations>) {
  const g = useGitMutations(w.id);
  const [busy, setBusy] = useState<"pull" | "sync" | null>(null);
  const pull = async (ref: string, kind: "checkout" | "pull" | "sync") => {
    if (!files) return;
    const failed = kind === "checkout" ? await files.closeAllSaved() : await files.saveAll();
    if (failed) return void toast.error(`Could not save ${failed}; the workspace was not changed`);
    setBusy(kind === "sync" ? "sync" : "pull");
    g.pull.mutate(ref, {
      onSuccess: (r) => {
        if (kind === "checkout") {
          toast.success(checkedOutText(r));
          if (ref !== w.defaultBranch && manage) m.update.mutate({ defaultBranch: ref });
        } else {
          toast.success(kind === "sync" ? `Synced ${r.imported} files from ${r.branch}` : pulledText(r));
          for (const p of files.tabs.tabs) void files.changedOnServer(p);
        }
      },
      onSettled: () => setBusy(null),
    });
  };
  return { pull, busy };
}

export function RepoMenus({ w, canEdit, manage, files, m, onSourceControl, onNewBranch }: Props) {
  const g = useGitMutations(w.id);
  const branches = useBranches(w.id, !!w.repository);
  const branch = currentBranch(w);
  const { pull, busy } = usePull(w, manage, files, m);
  if (!w.repository) return <span className="text-xs text-text-muted">Local workspace</span>;
  const repo = w.repository;

  return (
    <>
      <Menu.Root modal={false}>
        <Menu.Trigger asChild>
          <Button size="sm" variant="ghost" aria-label="Repository">
            {repo.name}
          </Button>
        </Menu.Trigger>
        <Menu.Portal>
          <Menu.Content align="start" className={CONTENT}>
            <Menu.Label className="px-2 py-1 text-xs font-semibold uppercase text-text-muted">Repository</Menu.Label>
            <div className="px-2 text-xs text-text-muted">{repo.provider}</div>
            <Menu.Item className={ITEM} onSelect={() => void openExternal(repo.url)}>
              {repo.url}
            </Menu.Item>
            <Menu.Item className={ITEM} onSelect={onSourceControl}>
              Open source control
            </Menu.Item>
            {canEdit && (
              <Menu.Item className={ITEM} disabled={busy !== null} onSelect={() => void pull(branch, "pull")}>
                {busy === "pull" ? "Pulling…" : `Pull latest (${branch})`}
              </Menu.Item>
            )}
            {manage && (
              <Menu.Item className={ITEM} onSelect={() => g.disconnect.mutate()}>
                Disconnect repository
              </Menu.Item>
            )}
          </Menu.Content>
        </Menu.Portal>
      </Menu.Root>
      <Menu.Root modal={false}>
        <Menu.Trigger asChild>
          <Button size="sm" variant="ghost" aria-label="Branch">
            <GitBranch size={14} />
            {branch}
          </Button>
        </Menu.Trigger>
        <Menu.Portal>
          <Menu.Content align="start" className={CONTENT}>
            <Menu.Label className="px-2 py-1 text-xs font-semibold uppercase text-text-muted">Branches</Menu.Label>
            {branches.data && !branches.data.length && <div className="px-2 py-1 text-xs text-text-muted">No remote branches.</div>}
            {(branches.data ?? []).map((b) => (
              <Menu.Item key={b.name} className={ITEM} disabled={!canEdit || b.name === branch} onSelect={() => void pull(b.name, "checkout")}>
                {b.name}
                {b.isDefault && <span className="ml-2 text-xs text-text-muted">default</span>}
              </Menu.Item>
            ))}
            {canEdit && (
              <Menu.Item className={ITEM} onSelect={onNewBranch}>
                New branch…
              </Menu.Item>
            )}
          </Menu.Content>
        </Menu.Portal>
      </Menu.Root>
      {canEdit && (
        <Button
          size="sm"
          variant="ghost"
          title={busy === "sync" ? "Syncing…" : `Sync workspace with ${branch}`}
          aria-label={busy === "sync" ? "Syncing…" : `Sync workspace with ${branch}`}
          disabled={busy !== null}
          onClick={() => void pull(branch, "sync")}
        >
          <RefreshCw size={14} />
        </Button>
      )}
    </>
  );
}
