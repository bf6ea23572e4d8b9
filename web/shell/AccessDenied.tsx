import { ShieldOff } from "lucide-react";
import { Button } from "@/ui/button";
import { EmptyState } from "@/ui/misc";
import { useMainStore } from "@/store/main";

export function AccessDenied() {
  const setActiveView = useMainStore((s) => s.setActiveView);
  return (
    <EmptyState
      icon={<ShieldOff size={32} />}
      title="Access denied"
      description="You don't have permission to view this area. Contact your organisation administrator if you believe this is a mistake."
      action={<Button onClick={() => setActiveView("home")}>Back to home</Button>}
    />
  );
}
