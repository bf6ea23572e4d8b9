// The page `travel`: the travel view, which draws its own header.
import { HrPageFrame } from "../kit/ui";
import TravelView from "./TravelView";

export default function TravelPage() {
  return (
    <HrPageFrame view="travel">
      <TravelView />
    </HrPageFrame>
  );
}
