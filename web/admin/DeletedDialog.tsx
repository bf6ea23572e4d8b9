// After the organisation is deleted only two ways on are offered: another organisation, or
// signing out. A registered dialog, so it stays while the start gate moves off the deleted
// organisation behind it.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { getOrganisations } from "@/api/orgs";
import { queryKeys } from "@/api/query";
import type { RegisteredDialogProps } from "@/shell/dialog-registry";
import { switchOrganisation } from "@/shell/org-switch";
import { signOutAndReload } from "@/shell/sign-out";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";

export const DELETED_DIALOG = "admin.organisation-deleted";

export default function OrganisationDeletedDialog({ open, onOpenChange }: RegisteredDialogProps) {
  const qc = useQueryClient();
  const orgs = useQuery({ queryKey: ["organisations", "after-deletion"], queryFn: getOrganisations, retry: false, gcTime: 0 });
  const choose = (id: string) => {
    switchOrganisation(id);
    void qc.invalidateQueries({ queryKey: queryKeys.organisations });
    onOpenChange(false);
  };
  return (
    <Dialog open={open} blocking title="Organisation deleted">
      <div data-testid="deletion-done" className="flex flex-col gap-3">
        <p className="text-sm">Organisation deletion completed. You can now switch to another workspace or sign out.</p>
        <div className="flex flex-wrap gap-2">
          {(orgs.data ?? []).map((o) => (
            <Button key={o.id} variant="secondary" onClick={() => choose(o.id)}>
              Switch to {o.name}
            </Button>
          ))}
          <Button variant="ghost" onClick={() => void signOutAndReload()}>
            Sign out
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
