// The page `loans`: HR's loans view.
import { HrPageFrame } from "../kit/ui";
import LoansView from "./LoansView";

export default function LoansPage() {
  return (
    <HrPageFrame view="loans" title="Loans">
      <LoansView />
    </HrPageFrame>
  );
}
