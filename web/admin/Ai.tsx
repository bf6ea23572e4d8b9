// AI: the organisation's AI policy (one flag per change), pending AI actions and placeholders.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { formatDateTime } from "@/ui/dates";
import { Badge } from "@/ui/misc";
import { adminApi } from "./api";
import { useAction } from "./hooks";
import { eventText } from "./rules";
import { useAiPolicy } from "./Security";
import { AI_FEATURES, aiBadge, aiSwitches, flagOn } from "./section-rules";
import { AdminCard, FormError, FormNote, PlaceholderCard, useFivePages } from "./ui";

export function AiSection() {
  const ctx = useMemberContext();
  return (
    <>
      {ctx?.can("admin.organization.settings") ? <AiPolicyCard /> : null}
      <PendingActionsCard />
      <div className="grid gap-3 md:grid-cols-2">
        <PlaceholderCard title="Usage metering" />
        <PlaceholderCard title="Model selection" />
      </div>
    </>
  );
}

function Switch({ label, hint, on, disabled, onChange }: { label: string; hint?: string; on: boolean; disabled?: boolean; onChange(v: boolean): void }) {
  return (
    <label className="flex items-start justify-between gap-3 py-2">
      <span className="min-w-0">
        <span className="block text-sm font-medium">{label}</span>
        {hint ? <span className="block text-xs text-text-muted">{hint}</span> : null}
      </span>
      <input
        type="checkbox"
        role="switch"
        aria-label={label}
        className="mt-1 h-4 w-8"
        checked={on}
        disabled={disabled}
        onChange={(e) => onChange(e.target.checked)}
      />
    </label>
  );
}

function AiPolicyCard() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const policy = useAiPolicy(org);
  const [note, setNote] = useState<string | null>(null);
  // The member context carries the policy every area reads, so it follows at once.
  const save = useAction((flag: string, value: boolean) => adminApi.saveAiFlag(org, flag, value), "Couldn't save the AI policy — please try again.", [
    "ai-policy",
    "me-context",
  ]);
  // A switch shows its new position while the change is on its way; the stored policy takes over after.
  const [sending, setSending] = useState<Record<string, boolean>>({});
  const p = policy.data ? { ...policy.data, ...sending } : undefined;
  const shown = aiSwitches(p);
  const change = async (flag: string, value: boolean) => {
    setNote(null);
    setSending((s) => ({ ...s, [flag]: value }));
    const ok = await save.run(flag, value);
    setSending(({ [flag]: _sent, ...rest }) => rest);
    if (ok) setNote("AI policy saved.");
  };
  const badge = aiBadge(p);
  return (
    <AdminCard
      title="AI policy"
      testId="ai-policy"
      badge={p ? <Badge variant={badge === "Enabled" ? "success" : badge === "Local only" ? "warning" : "secondary"}>{badge}</Badge> : undefined}
    >
      {!p ? (
        <p className="text-sm text-text-muted">{policy.isError ? "Couldn't load this data." : "…"}</p>
      ) : (
        <div className="flex flex-col divide-y divide-border">
          <Switch label="Enable AI features" on={flagOn(p, "aiEnabled")} disabled={save.busy} onChange={(v) => void change("aiEnabled", v)} />
          {shown.external ? (
            <Switch
              label="Allow external AI processing"
              hint="Disabling currently turns all AI features off."
              on={flagOn(p, "externalProcessingAllowed")}
              disabled={save.busy}
              onChange={(v) => void change("externalProcessingAllowed", v)}
            />
          ) : null}
          {shown.features
            ? AI_FEATURES.map(([flag, label, hint]) => (
                <Switch key={flag} label={label} hint={hint} on={flagOn(p, flag)} disabled={save.busy} onChange={(v) => void change(flag, v)} />
              ))
            : null}
        </div>
      )}
      <FormError text={save.error} />
      <FormNote text={note} />
    </AdminCard>
  );
}

function PendingActionsCard() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const list = useQuery({ queryKey: ["ai-pending-actions", org], queryFn: adminApi.pendingAiActions, refetchInterval: 10_000 });
  const { rows, pager } = useFivePages(list.data ?? []);
  return (
    <AdminCard title="Pending AI actions" testId="ai-pending">
      {!rows.length ? (
        <p className="text-sm text-text-muted">{list.isPending ? "…" : list.isError ? "Couldn't load this data." : "No pending AI actions"}</p>
      ) : (
        <>
          <ul className="flex flex-col divide-y divide-border">
            {rows.map((a) => (
              <li key={a.id} className="flex items-center justify-between gap-3 py-2 text-sm">
                <span className="font-medium">{eventText(a.actionType)}</span>
                <span className="flex items-center gap-3">
                  <Badge variant="secondary">{a.status}</Badge>
                  <span className="text-xs text-text-muted">{formatDateTime(a.createdAt)}</span>
                </span>
              </li>
            ))}
          </ul>
          {pager}
        </>
      )}
    </AdminCard>
  );
}
