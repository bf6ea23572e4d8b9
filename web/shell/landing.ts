// The member's landing view, from the member context and the preferences the sidebar reads.
import { landingView } from "./nav";
import { useMemberContext } from "./member-context";
import { usePreferences } from "./Sidebar";

export function useLandingView(): string {
  const member = useMemberContext()?.member ?? null;
  return landingView(member, usePreferences());
}
