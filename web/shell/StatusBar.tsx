import { useQueryClient } from "@tanstack/react-query";
import { useMainStore } from "@/store/main";
import type { Organisation, Workspace } from "@/api/orgs";

const CONNECTION_LABEL = { connected: "Connected", connecting: "Reconnecting", offline: "Offline", syncing: "Syncing" } as const;

export function StatusBar({ organisation, workspaces, onReconnect }: { organisation?: Organisation; workspaces: Workspace[]; onReconnect?: () => void }) {
  const qc = useQueryClient();
  const connection = useMainStore((s) => s.connection);
  const pendingCount = useMainStore((s) => s.pendingCount);
  const activeWorkspaceId = useMainStore((s) => s.activeWorkspaceId);
  const workspace = workspaces.find((w) => w.id === activeWorkspaceId);
  const place = workspace?.name ?? organisation?.name ?? "Corvanta";
  const synced = connection === "syncing" ? "Syncing" : connection === "connected" && pendingCount === 0 ? "Synced" : "Not synced";
  return (
    <footer data-testid="status-bar" className="flex h-7 shrink-0 items-center gap-3 border-t border-border bg-surface px-3 text-xs text-text-muted">
      <span>
        {place} · {organisation?.slug || "workspace"}
      </span>
      <span data-testid="connection">{CONNECTION_LABEL[connection]}</span>
      {connection !== "connected" && connection !== "syncing" ? (
        <button
          type="button"
          className="underline"
          onClick={() => {
            onReconnect?.();
            void qc.invalidateQueries();
          }}
        >
          Refresh
        </button>
      ) : null}
      {pendingCount > 0 ? <span>{pendingCount} pending</span> : null}
      <span className="ml-auto">{synced}</span>
    </footer>
  );
}
