// "Import CSV" of the onboarding screens and its "Import employees" dialog: a CSV file read in the
// interface into employee rows with their warnings, previewed, sent in one call, and the result's lists.
import { useRef, useState } from "react";
import { flushSync } from "react-dom";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { getDepartments, getDesignations, getEmployees, hrKeys, refreshAfter, STALE_MS } from "../kit/api";
import { useOrg } from "../kit/time-api";
import { importEmployees } from "./api";
import { readCsvText } from "./csv";
import { buildRows, cutOff, PREVIEW_ROWS, PREVIEW_WARNINGS, READ_FAILED, resultLine, resultSummary, type BuiltRow, type ImportResult } from "./quick-import";

const DESCRIPTION =
  "Add existing staff from a CSV file. Expected columns: firstName, lastName, workEmail, personalEmail, phone, department, designation, managerEmail, joiningDate, employmentType, gender, employeeNumber, address, emergencyContact, emergencyPhone.";

export default function ImportEmployeesButton() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button variant="secondary" onClick={() => setOpen(true)}>
        Import CSV
      </Button>
      {open ? <ImportEmployeesDialog onClose={() => setOpen(false)} /> : null}
    </>
  );
}

function ImportEmployeesDialog({ onClose }: { onClose(): void }) {
  const org = useOrg();
  const qc = useQueryClient();
  const departments = useQuery({ queryKey: hrKeys.departments(org), queryFn: getDepartments, staleTime: STALE_MS.catalogues });
  const designations = useQuery({ queryKey: hrKeys.designations(org), queryFn: getDesignations, staleTime: STALE_MS.catalogues });
  const employees = useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), staleTime: STALE_MS.employees });
  const input = useRef<HTMLInputElement>(null);
  const [fileName, setFileName] = useState("");
  const [built, setBuilt] = useState<{ rows: BuiltRow[]; warnings: string[] } | null>(null);
  const [readError, setReadError] = useState("");
  const [invite, setInvite] = useState(false);
  const [onboarding, setOnboarding] = useState(false);
  const [result, setResult] = useState<ImportResult | null>(null);
  const action = useDialogAction(true, "The import failed.");

  // The file's name, its rows and any error are set together once it is read: one drawing of the
  // dialog per choice, not one for the name and another for the preview. They are drawn in the task
  // that read the file: after a read of thousands of rows a frame is due, and the browser would draw
  // that frame before a render React had scheduled, showing the preview a frame later.
  const choose = async (file: File | undefined) => {
    if (!file) return;
    let next: typeof built;
    try {
      const rows = await readCsvText(await file.text());
      next = buildRows(rows, {
        departments: departments.data ?? [],
        designations: designations.data ?? [],
        employees: employees.data ?? [],
      });
    } catch {
      next = null;
    }
    flushSync(() => {
      setFileName(file.name);
      setResult(null);
      setBuilt(next);
      setReadError(next ? "" : READ_FAILED);
    });
  };

  const rows = built?.rows ?? [];
  const submit = () =>
    action.run(async () => {
      const r = await importEmployees({ rows: rows.map((x) => x.body), invite, suppressLifecycleAutomation: !onboarding });
      setResult(r);
      await Promise.all([refreshAfter(qc, "employee", org), refreshAfter(qc, "invite", org)]);
    });
  const shownRows = cutOff(rows, PREVIEW_ROWS);
  const shownWarnings = cutOff(built?.warnings ?? [], PREVIEW_WARNINGS);

  return (
    <Dialog
      open
      onOpenChange={(o) => !o && !action.busy && onClose()}
      blocking={action.busy}
      title="Import employees"
      description={DESCRIPTION}
      className="max-h-[90vh] w-[min(92vw,44rem)] overflow-y-auto"
    >
      <div className="flex flex-col gap-3 text-sm">
        <div className="flex items-center gap-2">
          <input
            ref={input}
            type="file"
            accept=".csv,text/csv"
            className="hidden"
            data-testid="import-file"
            onChange={(e) => void choose(e.target.files?.[0])}
          />
          <Button variant="secondary" onClick={() => input.current?.click()} disabled={action.busy}>
            {fileName ? "Choose another file" : "Choose CSV file"}
          </Button>
          {fileName ? <span className="truncate text-text-secondary">{fileName}</span> : null}
        </div>
        <ActionError text={readError} />
        {built ? (
          <div className="flex flex-col gap-2" data-testid="import-preview">
            <p className="font-medium">{rows.length} employees ready to import.</p>
            {rows.length ? <PreviewTable rows={shownRows.shown} /> : null}
            {shownRows.more ? <p className="text-text-muted">{shownRows.more}</p> : null}
            {shownWarnings.shown.length ? (
              <ul className="flex flex-col gap-0.5 text-xs text-warning-text" data-testid="import-warnings">
                {shownWarnings.shown.map((w, i) => (
                  <li key={i}>{w}</li>
                ))}
                {shownWarnings.more ? <li>{shownWarnings.more}</li> : null}
              </ul>
            ) : null}
          </div>
        ) : null}
        <label className="flex items-center gap-2">
          <input type="checkbox" checked={invite} onChange={(e) => setInvite(e.target.checked)} />
          Create login accounts and email credentials
        </label>
        <label className="flex items-center gap-2">
          <input type="checkbox" checked={onboarding} onChange={(e) => setOnboarding(e.target.checked)} />
          <span>
            Start onboarding checklist for imported staff <span className="text-text-muted">(leave off for existing employees)</span>
          </span>
        </label>
        {result ? <ImportOutcome result={result} invite={invite} /> : null}
        <ActionError text={action.error} />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose} disabled={action.busy}>
            {result ? "Close" : "Cancel"}
          </Button>
          {result ? null : (
            <Button onClick={() => void submit()} disabled={action.busy || rows.length === 0}>
              {action.busy ? "Importing…" : `Import ${rows.length} employees`}
            </Button>
          )}
        </div>
      </div>
    </Dialog>
  );
}

// The preview's rows have one fixed height, so the box draws only the rows in view (and a few
// beyond) between two spacers that keep its scroll length; the columns have fixed widths, so a
// scroll measures no other row. A file of thousands of rows paints as fast as one of ten.
const ROW_PX = 24;
const BOX_PX = 224;
const OVERSCAN = 4;

export function PreviewTable({ rows }: { rows: readonly BuiltRow[] }) {
  const [top, setTop] = useState(0);
  const first = Math.max(0, Math.min(rows.length, Math.floor(top / ROW_PX)) - OVERSCAN);
  const last = Math.min(rows.length, Math.ceil((top + BOX_PX) / ROW_PX) + OVERSCAN);
  const cell = "truncate px-2";
  return (
    <div className="overflow-auto rounded border border-border" style={{ maxHeight: BOX_PX }} onScroll={(e) => setTop(e.currentTarget.scrollTop)}>
      <table className="w-full table-fixed text-left text-xs" aria-rowcount={rows.length + 1}>
        <colgroup>
          <col className="w-[28%]" />
          <col className="w-[36%]" />
          <col className="w-[20%]" />
          <col className="w-[16%]" />
        </colgroup>
        <thead className="sticky top-0 bg-surface-elevated text-text-secondary">
          <tr style={{ height: ROW_PX }}>
            <th className={cell}>Name</th>
            <th className={cell}>Email</th>
            <th className={cell}>Department</th>
            <th className={cell}>Joining</th>
          </tr>
        </thead>
        <tbody>
          {first > 0 ? <tr aria-hidden style={{ height: first * ROW_PX }} /> : null}
          {rows.slice(first, last).map((r, i) => {
            const name = [r.body.firstName, r.body.lastName].filter(Boolean).join(" ");
            const email = r.body.workEmail ?? "";
            return (
              <tr key={r.row} className="border-t border-border" style={{ height: ROW_PX }} aria-rowindex={first + i + 2} data-testid="import-row">
                <td className={cell} title={name || undefined}>
                  {name || <span className="text-error-text">missing name</span>}
                </td>
                <td className={cell} title={email || undefined}>
                  {email}
                </td>
                <td className={cell}>{r.department ?? ""}</td>
                <td className={cell}>{r.body.joiningDate ?? ""}</td>
              </tr>
            );
          })}
          {last < rows.length ? <tr aria-hidden style={{ height: (rows.length - last) * ROW_PX }} /> : null}
        </tbody>
      </table>
    </div>
  );
}

function ImportOutcome({ result, invite }: { result: ImportResult; invite: boolean }) {
  const lists: Array<[string, string, ImportResult["failed"]]> = [
    ["Rows that failed:", "import-failed", result.failed],
    ["Created, but invite failed:", "import-invite-failed", result.inviteFailed],
  ];
  return (
    <div className="flex flex-col gap-2" data-testid="import-result">
      <p className="font-medium">{resultSummary(result, invite)}</p>
      {lists.map(([title, id, list]) =>
        list?.length ? (
          <div key={id} data-testid={id}>
            <p className="font-medium">{title}</p>
            <ul className="text-xs text-error-text">
              {list.map((l) => (
                <li key={l.row}>{resultLine(l)}</li>
              ))}
            </ul>
          </div>
        ) : null,
      )}
    </div>
  );
}
