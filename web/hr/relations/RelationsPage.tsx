// The page `relations`: the relations view, which draws its own header.
import { HrPageFrame } from "../kit/ui";
import RelationsView from "./RelationsView";

export default function RelationsPage() {
  return (
    <HrPageFrame view="relations">
      <RelationsView />
    </HrPageFrame>
  );
}
