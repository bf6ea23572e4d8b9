import { ShieldOff } from "lucide-react";
import { Button } from "@/ui/button";
import { EmptyState } from "@/ui/misc";
import { useMainStore } from "@/store/main";
import { useLandingView } from "./landing";
import { viewDenied } from "./view-meta";

/** The page a member may not open: the view's own words where it has them, else the general refusal. */
export function AccessDenied({ view }: { view?: string }) {
  const setActiveView = useMainStore((s) => s.setActiveView);
  // "Home" is the member's landing page, which is never itself refused.
  const landing = useLandingView();
  const own = view ? viewDenied(view) : undefined;
  return (
    <EmptyState
      icon={<ShieldOff size={32} />}
      title={own?.title ?? "Access denied"}
      description={own?.description ?? "You don't have permission to view this area. Contact your organisation administrator if you believe this is a mistake."}
      action={<Button onClick={() => setActiveView(landing)}>Back to home</Button>}
    />
  );
}
