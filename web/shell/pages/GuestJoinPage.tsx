// The page a guest sees for a join link. Placeholder until the guest join area is built: it keeps
// the token out of view and lets the user leave, which clears the token.
import { UserRound } from "lucide-react";
import { Button } from "@/ui/button";
import { EmptyState } from "@/ui/misc";

export default function GuestJoinPage({ onLeave }: { token: string; onLeave: () => void }) {
  return (
    <div data-testid="guest-join" className="flex min-h-screen items-center justify-center bg-background text-text">
      <EmptyState icon={<UserRound size={32} />} title="Join as guest" description="Joining a meeting as a guest is not available in this build yet." action={<Button onClick={onLeave}>Back</Button>} />
    </div>
  );
}
