// The voice view (the registry composes it from the meetings page): while a call is active the
// meetings page stays underneath the call layer, which shows the voice room itself; without one
// there is nothing to show but how to get one.
import { Headphones } from "lucide-react";
import { lazy } from "react";
import { useMainStore } from "@/store/main";
import { EmptyState } from "@/ui/misc";

const MeetingsPage = lazy(() => import("@/meetings/MeetingsPage"));

export default function VoicePage() {
  const active = useMainStore((s) => s.activeMeetingId);
  if (active) return <MeetingsPage />;
  return (
    <div data-testid="page" data-view="voice" className="flex h-full items-center justify-center">
      <EmptyState icon={<Headphones size={32} strokeWidth={1.5} />} title="Voice Room" description="Select a voice room from the sidebar to join." />
    </div>
  );
}
