import { ShieldOff } from "lucide-react";
import { Button } from "@/ui/button";
import { EmptyState } from "@/ui/misc";
import { useMainStore } from "@/store/main";
import { useLandingView } from "./landing";

export function AccessDenied() {
  const setActiveView = useMainStore((s) => s.setActiveView);
  // "Home" is the member's landing page, which is never itself refused.
  const landing = useLandingView();
  return (
    <EmptyState
      icon={<ShieldOff size={32} />}
      title="Access denied"
      description="You don't have permission to view this area. Contact your organisation administrator if you believe this is a mistake."
      action={<Button onClick={() => setActiveView(landing)}>Back to home</Button>}
    />
  );
}
