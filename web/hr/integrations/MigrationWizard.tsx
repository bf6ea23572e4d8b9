// "New data migration": Source → File & module → Field mapping → Preview & run, repeated per selected
// module (from the mapping for a file, from the module step for a provider). While a call runs the
// buttons are disabled and the dialog stays open; a failure shows under the step with the input kept.
import { useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { uploadFile } from "@/desktop/upload";
import { useHasPermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { orgToday } from "../kit/lifecycle";
import { useOrg } from "../kit/time-api";
import {
  hrmsConfirmMigration,
  hrmsCreateMigrationJob,
  hrmsListMappings,
  hrmsPreviewMigration,
  hrmsSaveMapping,
  intKeys,
  refreshIntegrations,
  type Integration,
} from "./api";
import { chooseFile, type Columns } from "./choose-file";
import { readHead } from "./csv";
import {
  buildMapping,
  CANDIDATE_LOCK,
  CANDIDATE_NOTE,
  choiceLabel,
  columnsFor,
  mappingSensitiveText,
  moduleName,
  moduleOf,
  MODULES,
  previewSensitiveText,
  PSEUDO_COLUMNS,
  sensitiveLabels,
  SKIP,
  templateName,
} from "./fields";
import { reviewNote, runQuestion } from "./jobs";

const STEPS = ["Source", "File & module", "Field mapping", "Preview & run"];
const CHOOSE_DEPS = { readHead, upload: (file: File, resource: { resourceType: string; resourceId: string }) => uploadFile(file, resource) };

export function MigrationWizard({ connected, onClose }: { connected: Integration[]; onClose(): void }) {
  const qc = useQueryClient();
  const org = useOrg();
  // The right itself, as the service decides the run: an organisation-wide HR scope does not hold it.
  const sensitiveRight = useHasPermission("hrms.migration.sensitive_export");
  const [step, setStep] = useState(1);
  const [provider, setProvider] = useState<Integration | null>(null);
  const [modules, setModules] = useState<string[]>([]);
  const [index, setIndex] = useState(0);
  const [locked, setLocked] = useState(false);
  const [dryRun, setDryRun] = useState(false);
  const [file, setFile] = useState<File | null>(null);
  const [fileId, setFileId] = useState<string | null>(null);
  const [cols, setCols] = useState<Columns | null>(null);
  const [choice, setChoice] = useState<Record<string, string>>({});
  const [job, setJob] = useState<{ id: string; stats: Record<string, number> } | null>(null);
  const action = useDialogAction(true, "Something went wrong");
  const module = modules[index] ?? "";
  const source = provider?.provider ?? "csv";
  const templates = useQuery({ queryKey: intKeys.mappings(org, module), queryFn: () => hrmsListMappings(module), enabled: step === 3 && !!module });
  const mapping = cols ? buildMapping(cols.columns, choice, module) : [];
  const sensitive = sensitiveLabels(mapping, module);

  const goTo = setStep;
  const suggestFor = (c: Columns, m: string) => setChoice(columnsFor(c.header, c.second, m).choice);

  const pick = (f: File | undefined) => {
    if (!f) return;
    void action.run(async () => {
      setFileId(null);
      const id = await chooseFile(
        f,
        org,
        modules[0] ?? "employees",
        (c) => {
          setFile(f);
          setCols(c);
          setChoice(c.choice);
          // A candidate view carries employees only.
          if (c.candidate) setModules((ms) => (ms.length ? ["employees"] : ms));
        },
        CHOOSE_DEPS,
      );
      setFileId(id);
    });
  };

  const validate = () =>
    action.run(async () => {
      let sourceFileId = fileId;
      if (!provider && !sourceFileId && file) {
        sourceFileId = (await uploadFile(file, { resourceType: "organisation", resourceId: org ?? "" })).id;
        setFileId(sourceFileId);
      }
      const sent = provider ? [] : mapping;
      if (!provider) await hrmsSaveMapping({ name: templateName(source, module, orgToday()), module, source, mapping: sent }).catch(() => undefined);
      const created = await hrmsCreateMigrationJob({
        source,
        module,
        ...(provider ? { integrationId: provider.id } : { sourceFileId: sourceFileId ?? "" }),
        mapping: sent,
        dryRun,
      });
      const { stats } = await hrmsPreviewMigration(created.id);
      setJob({ id: created.id, stats });
      setStep(4);
      await refreshIntegrations(qc, org);
    });

  const run = async () => {
    if (!job) return;
    if (!(await askConfirm({ title: dryRun ? "Run dry run" : "Confirm & run migration", text: runQuestion(dryRun, job.stats), confirmLabel: "Run" }))) return;
    await action.run(async () => {
      await hrmsConfirmMigration(job.id);
      setLocked(true);
      await refreshIntegrations(qc, org);
      if (index + 1 >= modules.length) return onClose();
      const next = modules[index + 1]!;
      setIndex(index + 1);
      setJob(null);
      if (cols) suggestFor(cols, next);
      else setChoice({});
      setStep(provider ? 2 : 3);
    });
  };

  const toggleModule = (key: string, on: boolean) => {
    const next = MODULES.map((m) => m.key).filter((k) => (k === key ? on : modules.includes(k)));
    setModules(next);
    if (cols && next[0] && next[0] !== modules[0]) suggestFor(cols, next[0]);
  };

  const fields = moduleOf(module)?.fields ?? [];
  const busy = action.busy;
  return (
    <Dialog
      open
      blocking={busy}
      onOpenChange={(o) => !o && !busy && onClose()}
      title="New data migration"
      description="Import HRMS data into Corvanta — review and confirm each selected module separately."
      className="w-[min(94vw,46rem)]"
    >
      <div className="flex flex-col gap-4 text-sm" data-testid="migration-wizard" data-step={step}>
        <ol className="flex gap-3 text-xs">
          {STEPS.map((s, i) => (
            <li key={s} aria-current={step === i + 1 ? "step" : undefined} className={step === i + 1 ? "font-semibold text-primary" : "text-text-muted"}>
              {i + 1}. {s}
            </li>
          ))}
        </ol>
        {step > 1 && modules.length ? (
          <p className="font-medium" data-testid="module-progress">
            Module {index + 1} of {modules.length}: {moduleName(module)}
          </p>
        ) : null}

        {step === 1 ? (
          <div className="flex flex-col gap-2">
            <p className="font-medium">Where is the data coming from?</p>
            <SourceButton
              title="CSV file"
              text="Upload a CSV export from any HRMS"
              onClick={() => {
                setProvider(null);
                goTo(2);
              }}
            />
            {connected.map((x) => (
              <SourceButton
                key={x.id}
                title={`${x.label} API`}
                text={`Connected — reads directly from your ${x.label} account`}
                onClick={() => {
                  setProvider(x);
                  goTo(2);
                }}
              />
            ))}
            {connected.length ? null : (
              <p className="text-text-muted">No provider is connected yet — connect one above (it must pass the connectivity test) or use a CSV file.</p>
            )}
          </div>
        ) : null}

        {step === 2 ? (
          <div className="flex flex-col gap-3">
            <fieldset className="flex flex-col gap-1" disabled={locked || busy}>
              <legend className="mb-1 font-medium">Modules — select one or more</legend>
              {MODULES.map((m) => {
                const off = !!cols?.candidate && m.key !== "employees";
                return (
                  <label key={m.key} className={`flex items-center gap-2 ${off ? "opacity-50" : ""}`}>
                    <input type="checkbox" disabled={off} checked={modules.includes(m.key)} onChange={(e) => toggleModule(m.key, e.target.checked)} />
                    {m.label}
                  </label>
                );
              })}
            </fieldset>
            {cols?.candidate ? <p className="text-text-secondary">{CANDIDATE_LOCK}</p> : null}
            <p className="text-text-muted">
              Each module has its own mapping, preview and confirmation. CSV selections reuse the same file; only map columns relevant to each module.
            </p>
            {provider ? (
              <p className="text-text-secondary">{`Records are read live from your connected ${provider.label} account and mapped to Corvanta fields automatically — one click, no field drawing needed.`}</p>
            ) : (
              <div className="flex flex-col gap-1">
                <div className="flex items-center gap-2">
                  <input
                    id="migration-file"
                    type="file"
                    accept=".csv,.tsv,.xlsx"
                    className="hidden"
                    data-testid="migration-file"
                    disabled={busy}
                    onChange={(e) => pick(e.target.files?.[0] ?? undefined)}
                  />
                  <Button variant="secondary" disabled={busy} onClick={() => document.getElementById("migration-file")?.click()}>
                    {file ? `Replace: ${file.name}` : "Choose CSV file"}
                  </Button>
                </div>
                <p className="text-xs text-text-muted">CSV, TSV or XLSX (first sheet). Max 5 MB / 20,000 rows.</p>
              </div>
            )}
            <label className="flex items-center gap-2">
              <input type="checkbox" checked={dryRun} disabled={busy} onChange={(e) => setDryRun(e.target.checked)} />
              Dry run — validate and report without writing anything
            </label>
          </div>
        ) : null}

        {step === 3 && cols ? (
          <div className="flex flex-col gap-2">
            <p className="font-medium">Map source columns to Corvanta fields.</p>
            {cols.candidate ? <p className="text-text-secondary">{CANDIDATE_NOTE}</p> : null}
            {templates.data?.length ? (
              <select
                aria-label="Load a saved mapping template…"
                className="h-9 rounded-md border border-border bg-background px-2"
                value=""
                onChange={(e) => {
                  const t = templates.data.find((x) => x.id === e.target.value);
                  if (t) setChoice(Object.fromEntries(t.mapping.map((m) => [m.sourceField, m.targetField])));
                }}
              >
                <option value="">Load a saved mapping template…</option>
                {templates.data.map((t) => (
                  <option key={t.id} value={t.id}>
                    {t.name}
                  </option>
                ))}
              </select>
            ) : null}
            <div className="max-h-72 overflow-auto rounded border border-border" data-testid="mapping-rows">
              {cols.columns.map((c) => (
                <div key={c} className="flex items-center gap-2 border-b border-border px-2 py-1 last:border-b-0" data-testid="mapping-row">
                  <span className="w-1/2 truncate" title={c}>
                    {PSEUDO_COLUMNS[c] ?? c}
                  </span>
                  <span aria-hidden>→</span>
                  <select
                    aria-label={`Field for ${c}`}
                    className="h-8 flex-1 rounded-md border border-border bg-background px-2"
                    value={fields.some((x) => x.key === choice[c]) ? choice[c] : ""}
                    onChange={(e) => setChoice({ ...choice, [c]: e.target.value })}
                  >
                    <option value="">{SKIP}</option>
                    {fields.map((x) => (
                      <option key={x.key} value={x.key}>
                        {choiceLabel(x)}
                      </option>
                    ))}
                  </select>
                </div>
              ))}
            </div>
            {sensitive.length && !sensitiveRight ? <p className="text-warning-text">{mappingSensitiveText(sensitive)}</p> : null}
          </div>
        ) : null}
        {step === 3 && !cols && provider ? (
          <p className="text-text-secondary">Provider fields are normalised automatically — review them in the preview.</p>
        ) : null}

        {step === 4 && job ? (
          <div className="flex flex-col gap-2" data-testid="migration-preview">
            <p className="font-medium">Preview result — nothing has been written yet.</p>
            <div className="flex flex-wrap gap-2">
              {Object.entries(job.stats).map(([k, v]) => (
                <div key={k} className="min-w-20 rounded-md border border-border px-3 py-2 text-center" data-testid="preview-tile">
                  <div className="text-lg font-semibold">{v}</div>
                  <div className="text-xs text-text-muted">{k}</div>
                </div>
              ))}
            </div>
            {reviewNote(job.stats) ? <p className="text-text-secondary">{reviewNote(job.stats)}</p> : null}
            {!dryRun && sensitive.length && !sensitiveRight ? <p className="text-warning-text">{previewSensitiveText(sensitive)}</p> : null}
          </div>
        ) : null}

        <ActionError text={action.error} />
        <div className="flex justify-end gap-2">
          {step > 1 ? (
            <Button variant="secondary" disabled={busy} onClick={() => goTo(step - 1)}>
              Back
            </Button>
          ) : null}
          {step === 2 && !provider ? (
            <Button disabled={busy || !modules.length || !fileId} onClick={() => goTo(3)}>
              Next
            </Button>
          ) : null}
          {(step === 2 && provider) || step === 3 ? (
            <Button disabled={busy || !modules.length || (!provider && !mapping.length)} onClick={() => void validate()}>
              Validate & preview
            </Button>
          ) : null}
          {step === 4 ? (
            <Button disabled={busy} onClick={() => void run()}>
              {dryRun ? "Run dry run" : "Confirm & run migration"}
            </Button>
          ) : null}
        </div>
      </div>
    </Dialog>
  );
}

function SourceButton({ title, text, onClick }: { title: string; text: string; onClick(): void }) {
  return (
    <button type="button" onClick={onClick} className="flex flex-col items-start rounded-lg border border-border px-3 py-2 text-left hover:bg-surface-elevated">
      <span className="font-medium">{title}</span>
      <span className="text-xs text-text-muted">{text}</span>
    </button>
  );
}
