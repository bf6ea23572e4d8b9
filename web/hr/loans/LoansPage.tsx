// The page `loans`: HR's loans view, which draws its own header.
import { HrPageFrame } from "../kit/ui";
import LoansView from "./LoansView";

export default function LoansPage() {
  return (
    <HrPageFrame view="loans">
      <LoansView />
    </HrPageFrame>
  );
}
