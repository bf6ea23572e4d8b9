// The page `relations`: the relations view.
import { HrPageFrame } from "../kit/ui";
import RelationsView from "./RelationsView";

export default function RelationsPage() {
  return (
    <HrPageFrame view="relations" title="Relations">
      <RelationsView />
    </HrPageFrame>
  );
}
