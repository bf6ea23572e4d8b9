import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { queryKeys } from "@/api/query";
import { errorMessage } from "@/api/errors";
import { useMainStore, type Theme } from "@/store/main";
import { Button } from "@/ui/button";
import { getUserPreferences, updateUserPreferences, type UserPreferences } from "./api";
import { ErrorLine, LabelledSwitch, SectionCard } from "./Switch";

export const PREFS_FAILED = "Couldn't save your preferences.";

/** The preferences query the sidebar also reads; a saved change replaces it with the answer. */
export function usePreferenceMutation(failure: string, withDetail: boolean) {
  const qc = useQueryClient();
  const [error, setError] = useState<string | null>(null);
  const m = useMutation({
    mutationFn: (change: UserPreferences) => updateUserPreferences(change),
    meta: { suppressErrorToast: true },
    onMutate: () => setError(null),
    onSuccess: (prefs) => qc.setQueryData(queryKeys.preferences, prefs),
    onError: (e) => setError(withDetail ? `${failure} ${errorMessage(e)}` : failure),
  });
  return { save: m.mutate, saving: m.isPending, error };
}

export function usePreferencesQuery() {
  return useQuery({ queryKey: queryKeys.preferences, queryFn: getUserPreferences, staleTime: 60_000 });
}

const THEMES: Array<[Theme, string]> = [
  ["light", "Light"],
  ["dark", "Dark"],
  ["system", "System"],
];

export function AppearanceSection() {
  const theme = useMainStore((s) => s.theme);
  const setTheme = useMainStore((s) => s.setTheme);
  const prefs = usePreferencesQuery();
  const { save, saving, error } = usePreferenceMutation(PREFS_FAILED, true);
  return (
    <SectionCard title="Appearance">
      <h3 className="text-sm font-medium">Theme</h3>
      <div role="group" aria-label="Theme" className="mt-2 flex gap-2">
        {THEMES.map(([t, label]) => (
          <Button key={t} variant={theme === t ? "default" : "secondary"} aria-pressed={theme === t} onClick={() => setTheme(t)}>
            {label}
          </Button>
        ))}
      </div>
      <h3 className="mt-6 text-sm font-medium">Navigation</h3>
      <LabelledSwitch
        label="Show Code workspace"
        note="Adds the collaborative Code workspace to your sidebar. Off by default — enable it only if you use it."
        checked={prefs.data?.showCodeWorkspace === true}
        disabled={saving || !prefs.data}
        onChange={(v) => save({ showCodeWorkspace: v })}
      />
      <ErrorLine text={error} />
    </SectionCard>
  );
}
