// Discover: the discovery form (search mode or an AI-parsed description), starting a campaign's
// discovery, the started run's progress, recent runs and running an existing campaign.
import { useEffect, useMemo, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { Chip, Label, SELECT } from "./common";
import { parseDescription, send, useCampaigns, useIcpProfiles, useRun, useRuns, type Run } from "./api";
import {
  changeCountry,
  chooseProfile,
  citiesOf,
  createBody,
  DEFAULT_FORM,
  DISCOVERY_COUNTRIES,
  DISCOVERY_INDUSTRIES,
  finished,
  mergeParse,
  parseable,
  progress,
  runLine,
  type DiscoverForm,
  type ParsedCriteria,
} from "./discover";
import { SIGNALS, growthDate, signalLabel } from "./vocab";

const toggle = (list: string[], v: string) => (list.includes(v) ? list.filter((x) => x !== v) : [...list, v]);

export function DiscoverView() {
  const qc = useQueryClient();
  const profiles = useIcpProfiles();
  const campaigns = useCampaigns();
  const runs = useRuns();
  const [form, setForm] = useState<DiscoverForm>(DEFAULT_FORM);
  const [mode, setMode] = useState<"search" | "ai">("search");
  const [description, setDescription] = useState("");
  const [parsing, setParsing] = useState(false);
  const [parsed, setParsed] = useState<ParsedCriteria | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);
  const [runId, setRunId] = useState<string | null>(null);
  const [existing, setExisting] = useState("");
  const run = useRun(runId);
  const locked = !!form.icpProfileId;
  const set = (patch: Partial<DiscoverForm>) => setForm((f) => ({ ...f, ...patch }));

  // A finished run refreshes the runs and the companies once.
  const doneStatus = run.data && finished(run.data.status) ? run.data.status : null;
  useEffect(() => {
    if (!doneStatus) return;
    void qc.invalidateQueries({ queryKey: ["discovery-runs"] });
    void qc.invalidateQueries({ queryKey: ["companies"] });
    void qc.invalidateQueries({ queryKey: ["facets"] });
  }, [doneStatus, qc]);

  const parse = async () => {
    setParsing(true);
    try {
      const p = await parseDescription(description);
      setForm((f) => mergeParse(f, p));
      setParsed(p);
      setMode("search");
      setNote("Criteria parsed — review and launch when ready");
    } catch (e) {
      errorToast(e);
    } finally {
      setParsing(false);
    }
  };

  const discover = async (campaignId: string) => {
    const r = await send<Run>("POST", `/campaigns/${encodeURIComponent(campaignId)}/discover`);
    setRunId(r.id);
    toast.success("Discovery started");
    void qc.invalidateQueries({ queryKey: ["discovery-runs"] });
  };
  const start = async (make: () => Promise<string>) => {
    setStarting(true);
    try {
      await discover(await make());
    } catch (e) {
      toast.error(`Discovery failed to start: ${errorMessage(e)}`);
    } finally {
      setStarting(false);
    }
  };
  const startCampaign = () =>
    start(async () => {
      const c = await send<{ id: string }>("POST", "/campaigns", createBody(form));
      void qc.invalidateQueries({ queryKey: ["campaigns"] });
      return c.id;
    });

  const runnable = useMemo(() => (campaigns.data ?? []).filter((c) => c.status !== "COMPLETED"), [campaigns.data]);
  const chips = parsed
    ? [
        ...(parsed.countries ?? []),
        ...(parsed.cities ?? []),
        ...(parsed.industries ?? []),
        ...(parsed.employeeMin != null ? [`${parsed.employeeMin}–${parsed.employeeMax} employees`] : []),
        ...(parsed.targetCount != null ? [`${parsed.targetCount} companies`] : []),
        ...(parsed.keywords ?? []),
        ...(parsed.requiredSignals ?? []).map(signalLabel),
        ...(parsed.excludedIndustries ?? []).map((x) => `not ${x}`),
      ]
    : [];

  return (
    <section className="flex flex-col gap-5 p-6">
      <header>
        <h1 className="text-xl font-semibold">Discover</h1>
        <p className="text-sm text-text-muted">Launch a discovery campaign — providers find, normalize, dedupe and filter companies.</p>
      </header>
      <div className="flex gap-2" role="tablist">
        <Chip on={mode === "search"} onClick={() => setMode("search")}>
          Search mode
        </Chip>
        <Chip on={mode === "ai"} onClick={() => setMode("ai")}>
          AI discovery
        </Chip>
      </div>
      {note ? <p className="text-sm text-green-700 dark:text-green-400">{note}</p> : null}
      {chips.length ? (
        <div className="flex flex-wrap items-center gap-1.5" aria-label="Parsed criteria">
          {chips.map((c, i) => (
            <span key={`${c}-${i}`} className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs">
              {c}
            </span>
          ))}
        </div>
      ) : null}
      {parsed?.summary ? <p className="text-xs text-text-muted">Last parse: {parsed.summary}</p> : null}

      {mode === "ai" ? (
        <div className="flex max-w-2xl flex-col gap-2">
          <Label>Describe the companies you want</Label>
          <textarea
            aria-label="Describe the companies you want"
            className="min-h-24 rounded-md border border-border bg-background p-2 text-sm"
            value={description}
            onChange={(e) => setDescription(e.target.value)}
          />
          <div>
            <Button disabled={parsing || !parseable(description)} onClick={() => void parse()}>
              {parsing ? "Parsing…" : "Parse with AI"}
            </Button>
          </div>
        </div>
      ) : (
        <form
          className="grid max-w-3xl grid-cols-2 gap-4"
          onSubmit={(e) => {
            e.preventDefault();
            void startCampaign();
          }}
        >
          <label className="col-span-2 flex flex-col gap-1">
            <Label>Campaign name</Label>
            <Input value={form.name} onChange={(e) => set({ name: e.target.value })} required />
          </label>
          <label className="flex flex-col gap-1">
            <Label>ICP profile</Label>
            <select
              className={SELECT}
              value={form.icpProfileId}
              onChange={(e) => setForm((f) => chooseProfile(f, (profiles.data ?? []).find((p) => p.id === e.target.value) ?? null))}
            >
              <option value="">— Default ICP —</option>
              {(profiles.data ?? []).map((p) => (
                <option key={p.id} value={p.id}>
                  {p.name}
                </option>
              ))}
            </select>
          </label>
          <label className="flex flex-col gap-1">
            <Label>Country</Label>
            <select className={SELECT} value={form.country} onChange={(e) => setForm((f) => changeCountry(f, e.target.value))}>
              {DISCOVERY_COUNTRIES.map((c) => (
                <option key={c}>{c}</option>
              ))}
            </select>
          </label>
          {locked ? (
            <p className="col-span-2 text-xs text-text-muted">Industries, company size, signals and exclusions are inherited from the selected ICP profile.</p>
          ) : null}
          <fieldset className="col-span-2 flex flex-col gap-1">
            <Label>Cities</Label>
            <div className="flex flex-wrap gap-1.5">
              {citiesOf(form.country).map((c) => (
                <Chip key={c} on={form.cities.includes(c)} onClick={() => set({ cities: toggle(form.cities, c) })}>
                  {c}
                </Chip>
              ))}
            </div>
            <span className="text-xs text-text-muted">Leave empty to target the whole country.</span>
          </fieldset>
          <fieldset className="col-span-2 flex flex-col gap-1">
            <Label>Industries</Label>
            <div className="flex flex-wrap gap-1.5">
              {[...new Set([...DISCOVERY_INDUSTRIES, ...form.industries])].map((c) => (
                <Chip key={c} disabled={locked} on={form.industries.includes(c)} onClick={() => set({ industries: toggle(form.industries, c) })}>
                  {c}
                </Chip>
              ))}
            </div>
          </fieldset>
          <label className="flex flex-col gap-1">
            <Label>Employees from</Label>
            <Input type="number" min={0} disabled={locked} value={form.employeeMin} onChange={(e) => set({ employeeMin: Number(e.target.value) })} />
          </label>
          <label className="flex flex-col gap-1">
            <Label>Employees to</Label>
            <Input type="number" min={0} disabled={locked} value={form.employeeMax} onChange={(e) => set({ employeeMax: Number(e.target.value) })} />
          </label>
          <label className="col-span-2 flex flex-col gap-1">
            <Label>Keywords</Label>
            <Input value={form.keywords} onChange={(e) => set({ keywords: e.target.value })} />
          </label>
          <fieldset className="col-span-2 flex flex-col gap-1">
            <Label>Required signals</Label>
            <div className="flex flex-wrap gap-1.5">
              {Object.keys(SIGNALS).map((s) => (
                <Chip key={s} disabled={locked} on={form.requiredSignals.includes(s)} onClick={() => set({ requiredSignals: toggle(form.requiredSignals, s) })}>
                  {signalLabel(s)}
                </Chip>
              ))}
            </div>
          </fieldset>
          <label className="col-span-2 flex flex-col gap-1">
            <Label>Excluded industries</Label>
            <Input disabled={locked} value={form.excludedIndustries} onChange={(e) => set({ excludedIndustries: e.target.value })} />
          </label>
          <label className="flex flex-col gap-1">
            <Label>Companies to find</Label>
            <Input type="number" min={0} value={form.targetCount} onChange={(e) => set({ targetCount: Number(e.target.value) })} />
          </label>
          <label className="flex flex-col gap-1">
            <Label>Max domain age (years)</Label>
            <Input type="number" min={0} placeholder="No limit" value={form.maxDomainAgeYears} onChange={(e) => set({ maxDomainAgeYears: e.target.value })} />
          </label>
          <div className="col-span-2">
            <Button type="submit" disabled={starting || !form.name.trim()}>
              Start campaign
            </Button>
          </div>
        </form>
      )}

      {run.data ? <RunProgress run={run.data} /> : null}

      <div className="flex max-w-3xl items-end gap-2">
        <label className="flex flex-1 flex-col gap-1">
          <Label>Run an existing campaign</Label>
          <select className={SELECT} value={existing} onChange={(e) => setExisting(e.target.value)}>
            <option value="">Choose a campaign</option>
            {runnable.map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </select>
        </label>
        <Button variant="secondary" disabled={!existing || starting} onClick={() => void start(async () => existing)}>
          Run discovery
        </Button>
      </div>

      <div className="max-w-3xl">
        <h2 className="mb-2 text-sm font-semibold">Recent runs</h2>
        {(runs.data ?? []).length === 0 ? (
          <p className="text-sm text-text-muted">No runs yet — click Run discovery.</p>
        ) : (
          <ul className="flex flex-col divide-y divide-border rounded-md border border-border" aria-label="Recent runs">
            {(runs.data ?? []).slice(0, 8).map((r) => (
              <li key={r.id} className="flex items-center justify-between gap-3 px-3 py-2 text-sm">
                <span className="min-w-0 truncate">{r.campaign?.name ?? "—"}</span>
                <span className="text-text-muted">{r.status}</span>
                <span>{runLine(r)}</span>
                <span className="text-xs text-text-muted">{growthDate(r.createdAt)}</span>
              </li>
            ))}
          </ul>
        )}
      </div>
    </section>
  );
}

function RunProgress({ run }: { run: Run }) {
  const share = progress(run);
  return (
    <div className="max-w-3xl rounded-md border border-border p-3" aria-label="Discovery progress">
      <div className="mb-1 flex justify-between text-sm">
        <span>
          {run.campaign?.name ?? "Discovery"} — {run.status}
        </span>
        <span data-testid="run-found">
          {run.found} / {Math.max(run.target, run.found)} found
        </span>
      </div>
      <div
        className="h-2 overflow-hidden rounded bg-surface-elevated"
        role="progressbar"
        aria-valuenow={Math.round(share * 100)}
        aria-valuemin={0}
        aria-valuemax={100}
      >
        <div className="h-full bg-primary" style={{ width: `${share * 100}%` }} />
      </div>
      <p className="mt-1 text-xs text-text-muted">
        {runLine(run)} · {run.filtered} filtered
        {run.error ? (
          <>
            {" · "}
            <span className="text-red-600 dark:text-red-400">{run.error}</span>
          </>
        ) : null}
      </p>
    </div>
  );
}
