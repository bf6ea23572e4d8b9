// The page `learning`: the learning view.
import { HrPageFrame } from "../kit/ui";
import LearningView from "./LearningView";

export default function LearningPage() {
  return (
    <HrPageFrame view="learning" title="Learning">
      <LearningView />
    </HrPageFrame>
  );
}
