// The page `benefits`: HR's benefits view under its title.
import { HrPageFrame } from "../kit/ui";
import BenefitsView from "./BenefitsView";

export default function BenefitsPage() {
  return (
    <HrPageFrame view="benefits" title="Benefits">
      <BenefitsView />
    </HrPageFrame>
  );
}
