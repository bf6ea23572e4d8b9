import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { sessionDeviceLabel } from "@/api/device-label";
import { Button } from "@/ui/button";
import { getSessions, revokeSession, settingsKeys, type AuthSession } from "./api";
import { SectionCard } from "./Switch";
import { formatDate, formatDateTime } from "@/ui/dates";

const dateTime = (iso?: string | null) => formatDateTime(iso);
const date = (iso?: string | null) => formatDate(iso);

function useSessionList() {
  const qc = useQueryClient();
  const list = useQuery({ queryKey: settingsKeys.sessions, queryFn: getSessions });
  const revoke = useMutation({ mutationFn: revokeSession, onSettled: () => qc.invalidateQueries({ queryKey: settingsKeys.sessions }) });
  return { list, revoke };
}

function Rows({ kind }: { kind: "devices" | "sessions" }) {
  const { list, revoke } = useSessionList();
  const devices = kind === "devices";
  if (list.isPending) return <p className="text-sm text-text-muted">{devices ? "Loading devices…" : "Loading sessions…"}</p>;
  const rows: AuthSession[] = list.data ?? [];
  if (!rows.length) return <p className="text-sm text-text-muted">{devices ? "No active devices." : "No active sessions."}</p>;
  return (
    <ul className="divide-y divide-border" data-testid={`${kind}-list`}>
      {rows.map((s) => (
        <li key={s.id} className="flex items-center justify-between gap-3 py-2.5">
          <div className="min-w-0">
            <p className="truncate text-sm font-medium">{sessionDeviceLabel(s)}</p>
            <p className="text-xs text-text-muted">
              {devices ? "Last active " + dateTime(s.lastUsedAt) : (s.ipAddress || "Unknown location") + " · expires " + date(s.expiresAt)}
            </p>
          </div>
          <Button variant="secondary" disabled={revoke.isPending} onClick={() => revoke.mutate(s.id)}>
            {devices ? "Remove" : "Revoke"}
          </Button>
        </li>
      ))}
    </ul>
  );
}

export function DevicesSection() {
  return (
    <SectionCard title="Connected devices" description="Manage devices that are signed in to your account.">
      <Rows kind="devices" />
    </SectionCard>
  );
}

export function SessionsSection() {
  return (
    <SectionCard title="Active sessions" description="Review and revoke active sign-in sessions.">
      <Rows kind="sessions" />
    </SectionCard>
  );
}
