// The page `company-policy`: the caller's own policies to read, acknowledge and sign.
import { usePermission } from "@/shell/member-context";
import { HrPageFrame } from "../kit/ui";
import CompanyPolicy from "./CompanyPolicy";
import { NoAccess } from "./PoliciesPage";

export default function CompanyPolicyPage() {
  const view = usePermission("hrms.policy.view");
  const manage = usePermission("hrms.policy.manage");
  return (
    <HrPageFrame view="company-policy" title="Company Policy">
      {view || manage ? <CompanyPolicy /> : <NoAccess />}
    </HrPageFrame>
  );
}
