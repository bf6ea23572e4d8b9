// The integrations screen (hub tab, page `integrations` and the settings section `migration`): the
// provider cards, "Export employees", "New migration", the migration history and the sync conflicts.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { saveFile } from "@/desktop/save-file";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { ErrorPanel } from "@/ui/status";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { useOrg } from "../kit/time-api";
import { hrmsExportEmployeesCsv, hrmsIntegrationCatalog, hrmsListIntegrations, hrmsSyncConflicts, intKeys } from "./api";
import { MigrationHistory, SyncConflicts } from "./history";
import { MigrationWizard } from "./MigrationWizard";
import { ProviderCard } from "./providers";

const INTRO =
  'Connect an external HRMS, migrate employee data, or configure ongoing sync. A provider only shows "Connected" after a successful live connectivity test.';

export default function IntegrationsScreen() {
  const view = usePermission("hrms.integration.view");
  if (!view)
    return (
      <div className="py-8 text-center">
        <p className="font-medium">Integration access is restricted</p>
        <p className="text-sm text-text-secondary">Ask an administrator for the HRMS integration permission.</p>
      </div>
    );
  return <Integrations />;
}

function Integrations() {
  const org = useOrg();
  const catalog = useQuery({ queryKey: intKeys.catalog(org), queryFn: hrmsIntegrationCatalog });
  const list = useQuery({ queryKey: intKeys.list(org), queryFn: hrmsListIntegrations });
  const conflicts = useQuery({ queryKey: intKeys.conflicts(org), queryFn: hrmsSyncConflicts });
  const migrationExport = usePermission("hrms.migration.export");
  const employeeExport = usePermission("hrms.employee.export");
  const exportRight = migrationExport && employeeExport;
  const preview = usePermission("hrms.migration.preview");
  const [wizard, setWizard] = useState(false);
  const exporting = useDialogAction(true, "Couldn't export employees");
  if (catalog.isError || list.isError)
    return (
      <ErrorPanel
        title="Couldn't load HRMS integrations"
        message=""
        onRetry={() => {
          void catalog.refetch();
          void list.refetch();
        }}
      />
    );
  const integrations = list.data ?? [];
  const connected = integrations.filter((x) => x.status === "connected");
  const exportEmployees = () =>
    exporting.run(async () => {
      await saveFile(await hrmsExportEmployeesCsv(), "employees-export.csv");
    });
  return (
    <div className="flex flex-col gap-6" data-testid="integrations-screen">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 className="text-lg font-semibold">HRMS Integrations</h2>
          <p className="max-w-2xl text-sm text-text-secondary">{INTRO}</p>
        </div>
        <div className="flex gap-2">
          {exportRight ? (
            <Button variant="secondary" disabled={exporting.busy} onClick={() => void exportEmployees()}>
              Export employees
            </Button>
          ) : null}
          {preview ? <Button onClick={() => setWizard(true)}>New migration</Button> : null}
        </div>
      </div>
      <ActionError text={exporting.error} />
      <div className="grid grid-cols-[repeat(auto-fill,minmax(16rem,1fr))] gap-3">
        {catalog.data?.map((entry) => (
          <ProviderCard key={entry.provider} entry={entry} integration={integrations.find((x) => x.provider === entry.provider)} />
        ))}
      </div>
      <MigrationHistory />
      <SyncConflicts conflicts={conflicts.data ?? []} />
      {wizard ? <MigrationWizard connected={connected} onClose={() => setWizard(false)} /> : null}
    </div>
  );
}
