// The page `development`: the development view under its title.
import { HrPageFrame } from "../kit/ui";
import DevelopmentView from "./DevelopmentView";

export default function DevelopmentPage() {
  return (
    <HrPageFrame view="development" title="Employee Development">
      <p className="-mt-3 mb-4 text-sm text-text-secondary">1:1 meetings, feedback and recognition to help everyone grow.</p>
      <DevelopmentView />
    </HrPageFrame>
  );
}
