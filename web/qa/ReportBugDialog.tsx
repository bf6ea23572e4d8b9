// "Report Bug": the module status of each project is asked only while this dialog is open; a
// project whose status cannot be read counts as not enabled.
import { useState } from "react";
import { Dialog } from "@/ui/dialog";
import { Button } from "@/ui/button";
import { useQaModules } from "./api";
import { FIELD, type ProjectRef } from "./common";
import type { Access } from "./lists";

export function ReportBugDialog({
  projects,
  onClose,
  onPick,
}: {
  projects: ProjectRef[];
  onClose: () => void;
  onPick: (projectId: string, access: Access) => void;
}) {
  const modules = useQaModules(
    projects.map((p) => p.id),
    true,
  );
  const [chosen, setChosen] = useState("");
  const checking = modules.some((m) => m.isLoading);
  const enabled = projects.filter((_p, i) => modules[i]?.data?.enabled);
  const pick = chosen || enabled[0]?.id || "";
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Report Bug" description="Pick the project to file the bug against.">
      {checking ? (
        <p className="text-sm text-text-muted">Checking projects…</p>
      ) : !enabled.length ? (
        <p className="text-sm text-text-muted">QA is not enabled on any of your projects.</p>
      ) : (
        <select aria-label="Project" className={FIELD} value={pick} onChange={(e) => setChosen(e.target.value)}>
          {enabled.map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
      )}
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!pick || checking} onClick={() => onPick(pick, modules[projects.findIndex((p) => p.id === pick)]!.data!)}>
          Continue
        </Button>
      </div>
    </Dialog>
  );
}
