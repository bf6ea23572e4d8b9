// The page `analytics`: HR analytics under its title.
import { HrPageFrame } from "../kit/ui";
import AnalyticsView from "./AnalyticsView";

export default function AnalyticsPage() {
  return (
    <HrPageFrame view="analytics" title="Analytics">
      <AnalyticsView />
    </HrPageFrame>
  );
}
