import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useMainStore } from "@/store/main";
import { getNotificationPreference, MESSAGE_EVENT, setNotificationPreference, settingsKeys, type NotificationFlag } from "./api";
import { ErrorLine, LabelledSwitch, SectionCard } from "./Switch";

const FLAGS: Array<[NotificationFlag, string]> = [
  ["inApp", "Show in-app notifications"],
  ["desktop", "Enable desktop notifications"],
  ["email", "Send email notifications"],
  ["push", "Send push notifications"],
];

export function NotificationsSection() {
  const orgId = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const key = settingsKeys.notificationPreference(orgId, MESSAGE_EVENT);
  const pref = useQuery({ queryKey: key, queryFn: () => getNotificationPreference(MESSAGE_EVENT) });
  const [error, setError] = useState<string | null>(null);
  const m = useMutation({
    // Only the changed flag is sent, so two quick changes cannot overwrite each other.
    mutationFn: (change: Partial<Record<NotificationFlag, boolean>>) => setNotificationPreference(MESSAGE_EVENT, change),
    meta: { suppressErrorToast: true },
    onMutate: () => setError(null),
    onError: () => setError("Couldn't save your preferences."),
    onSettled: () => qc.invalidateQueries({ queryKey: key }),
  });
  return (
    <SectionCard title="Notifications">
      <h3 className="text-sm font-medium">Message notifications</h3>
      {FLAGS.map(([flag, label]) => (
        <LabelledSwitch
          key={flag}
          label={label}
          checked={pref.data?.[flag] === true}
          disabled={!pref.data || m.isPending}
          onChange={(v) => m.mutate({ [flag]: v })}
        />
      ))}
      <ErrorLine text={error} />
    </SectionCard>
  );
}

const SHORTCUTS: Array<[string, string]> = [
  ["⌘/Ctrl K", "Global search"],
  ["⌘/Ctrl ⇧ ]", "Open inbox"],
  ["Enter", "Send message"],
  ["Shift Enter", "New line in composer"],
  ["@", "Mention autocomplete"],
  ["/", "Slash commands"],
  ["↑ ↓", "Navigate autocomplete & search results"],
  ["Esc", "Close menus, dialogs, and panels"],
];

export function ShortcutsSection() {
  return (
    <SectionCard title="Keyboard shortcuts">
      <dl className="divide-y divide-border">
        {SHORTCUTS.map(([keys, what]) => (
          <div key={keys} className="flex items-center justify-between py-2 text-sm">
            <dt>{what}</dt>
            <dd>
              <kbd className="rounded border border-border bg-surface-elevated px-1.5 py-0.5 font-sans text-xs">{keys}</kbd>
            </dd>
          </div>
        ))}
      </dl>
    </SectionCard>
  );
}
