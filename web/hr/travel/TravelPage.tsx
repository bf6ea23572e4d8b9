// The page `travel`: the travel view.
import { HrPageFrame } from "../kit/ui";
import TravelView from "./TravelView";

export default function TravelPage() {
  return (
    <HrPageFrame view="travel" title="Travel">
      <TravelView />
    </HrPageFrame>
  );
}
