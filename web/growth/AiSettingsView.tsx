// AI settings: the active provider and model, the organisation's own key (shown only as its last four
// characters; a typed key lives in this page's field alone and is emptied once saved), cost, runs by
// kind and the run log.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { ErrorPanel, SkeletonRows } from "@/ui/misc";
import { send, useAiRuns } from "./api";
import { AI_KEY_MIN, aiKeyLine, aiKeyReady } from "./figures";
import { Card, Facts } from "./IntegrationsView";
import { useAiSettings, useUsage } from "./numbers-api";
import { aiRunLine, relativeTime } from "./vocab";

export function AiSettingsView() {
  const qc = useQueryClient();
  const settings = useAiSettings();
  const usage = useUsage();
  const runs = useAiRuns();
  const [typed, setTyped] = useState("");
  const [busy, setBusy] = useState(false);
  const s = settings.data;
  const refresh = () => Promise.all(["growth-integrations", "growth-analytics"].map((k) => qc.invalidateQueries({ queryKey: [k] })));
  const act = async (run: () => Promise<unknown>, done: string) => {
    setBusy(true);
    try {
      await run();
      setTyped("");
      toast.success(done);
      await refresh();
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="flex flex-col gap-4 p-6">
      <header>
        <h1 className="text-xl font-semibold">AI settings</h1>
        <p className="text-sm text-text-muted">
          The service validates every AI answer against a schema and retries a rejected answer once. A platform-wide key may be set on the service; the
          organisation&apos;s own key below is used for research, scoring, outreach and reply classification, stored encrypted and never shown again.
        </p>
      </header>
      {settings.isError && !s ? (
        <ErrorPanel
          message="Could not load saved settings — the growth service may need a restart or the database migration."
          onRetry={() => void settings.refetch()}
        />
      ) : !s ? (
        <SkeletonRows rows={4} />
      ) : (
        <div className="grid grid-cols-1 gap-4 xl:grid-cols-2">
          <Card title="Provider">
            <Facts
              rows={[
                ["Active provider", s.provider],
                ["Model", s.model],
                ["Organisation key in use", s.keySource === "organisation" ? "yes" : "no"],
              ]}
            />
          </Card>
          <Card title="Organisation AI key">
            <p className="mb-2 text-sm" data-testid="ai-key-line">
              {aiKeyLine(s)}
            </p>
            <form
              className="flex flex-wrap items-center gap-2"
              onSubmit={(e) => {
                e.preventDefault();
                if (aiKeyReady(typed)) void act(() => send("PUT", "/integrations/ai-settings", { apiKey: typed.trim() }), "AI key saved");
              }}
            >
              <div className="w-80">
                <Input
                  type="password"
                  aria-label="New AI key"
                  autoComplete="off"
                  placeholder={s.keyHint ? "Paste a new key to replace" : "sk-ant-api03-…"}
                  value={typed}
                  onChange={(e) => setTyped(e.target.value)}
                />
              </div>
              <Button type="submit" disabled={busy || !aiKeyReady(typed)}>
                Save key
              </Button>
              {s.keyHint ? (
                <Button
                  type="button"
                  variant="secondary"
                  disabled={busy}
                  onClick={() => void act(() => send("DELETE", "/integrations/ai-settings"), "AI key removed")}
                >
                  Remove
                </Button>
              ) : null}
            </form>
            <p className="mt-1 text-xs text-text-muted">At least {AI_KEY_MIN} characters.</p>
          </Card>
        </div>
      )}
      <Card title="Cost (last 30 days)">
        {!usage.data ? (
          usage.isError ? (
            <p className="text-sm text-text-muted">Usage could not be loaded.</p>
          ) : (
            <SkeletonRows rows={2} />
          )
        ) : (
          <div className="flex flex-col gap-2 text-sm">
            <p className="text-2xl font-semibold tabular-nums">${usage.data.ai.costUsd.toFixed(4)}</p>
            {usage.data.ai.byKind.length ? (
              <ul aria-label="Runs by kind" className="flex flex-col gap-1">
                {usage.data.ai.byKind.map((k) => (
                  <li key={k.kind} className="flex justify-between gap-3">
                    <span>{k.kind}</span>
                    <span className="tabular-nums text-text-muted">
                      {k._count} runs · ${(k._sum.costUsd ?? 0).toFixed(4)}
                    </span>
                  </li>
                ))}
              </ul>
            ) : null}
          </div>
        )}
      </Card>
      <Card title="Run log">
        {!runs.data ? (
          <SkeletonRows rows={3} />
        ) : runs.data.length === 0 ? (
          <p className="text-sm text-text-muted">No AI runs yet.</p>
        ) : (
          <ul className="flex flex-col gap-1 text-sm" aria-label="Run log">
            {runs.data.map((r) => (
              <li key={r.id} className="flex justify-between gap-3">
                <span>{aiRunLine(r)}</span>
                <span className="whitespace-nowrap text-xs text-text-muted">{relativeTime(r.createdAt)}</span>
              </li>
            ))}
          </ul>
        )}
      </Card>
    </div>
  );
}
