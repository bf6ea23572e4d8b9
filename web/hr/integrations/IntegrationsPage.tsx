// The page `integrations`.
import { HrPageFrame } from "../kit/ui";
import IntegrationsScreen from "./IntegrationsScreen";

export default function IntegrationsPage() {
  return (
    <HrPageFrame view="integrations" title="Integrations">
      <IntegrationsScreen />
    </HrPageFrame>
  );
}
