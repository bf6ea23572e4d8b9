// The page `compensation`: the compensation view under its title.
import { HrPageFrame } from "../kit/ui";
import CompensationView from "./CompensationView";

export default function CompensationPage() {
  return (
    <HrPageFrame view="compensation" title="Compensation">
      <CompensationView />
    </HrPageFrame>
  );
}
