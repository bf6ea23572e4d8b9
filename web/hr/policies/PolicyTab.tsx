// The hub's tab `policies`: the same view as the page.
import { PoliciesView } from "./PoliciesPage";

export default function PolicyTab() {
  return <PoliciesView />;
}
