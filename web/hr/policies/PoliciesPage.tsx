// The page `policies`: HR's workspace, or the employee's page for a member without the manage right.
import { usePermission } from "@/shell/member-context";
import { HrPageFrame } from "../kit/ui";
import CompanyPolicy from "./CompanyPolicy";
import PoliciesWorkspace from "./PoliciesWorkspace";

export function PoliciesView() {
  const view = usePermission("hrms.policy.view");
  const manage = usePermission("hrms.policy.manage");
  if (!view && !manage) return <NoAccess />;
  return manage ? <PoliciesWorkspace /> : <CompanyPolicy />;
}

export function NoAccess() {
  return (
    <div className="p-6 text-center text-text">
      <h2 className="font-semibold">You don't have access to policies</h2>
      <p className="text-sm text-text-secondary">Policies require the hrms.policy.view permission.</p>
    </div>
  );
}

export default function PoliciesPage() {
  return (
    <HrPageFrame view="policies" title="Policies">
      <PoliciesView />
    </HrPageFrame>
  );
}
