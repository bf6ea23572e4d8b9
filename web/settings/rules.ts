// Pure rules of the settings page: which sections show, the meetings switch, when a password
// change may be sent, and the About page's update check.
import { aiAllowed, hasPermission, type MemberContext } from "@/api/permissions";
import { CHECK_EVENT, RESULT_EVENT } from "@/desktop/update/controller";

export interface SectionDef {
  id: string;
  label: string;
  permission?: string;
}

export const SECTIONS: SectionDef[] = [
  { id: "account", label: "My account" },
  { id: "company", label: "Company", permission: "admin.organization.settings" },
  { id: "appearance", label: "Appearance" },
  { id: "notifications", label: "Notifications" },
  { id: "shortcuts", label: "Keyboard shortcuts" },
  { id: "privacy", label: "Privacy & security" },
  { id: "devices", label: "Connected devices" },
  { id: "sessions", label: "Active sessions" },
  { id: "meetings", label: "Meetings" },
  { id: "integrations", label: "Integrations", permission: "admin.organization.settings" },
  { id: "migration", label: "Migration", permission: "hrms.integration.view" },
  { id: "about", label: "About" },
];

export function visibleSections(member: MemberContext | null | undefined): SectionDef[] {
  return SECTIONS.filter((s) => !s.permission || hasPermission(member, s.permission));
}

/** The section to draw for the store's value, or null for an empty content area (hidden or unknown). */
export function shownSection(section: string | null | undefined, member: MemberContext | null | undefined): SectionDef | null {
  const id = !section || section === "developer" ? "account" : section;
  return visibleSections(member).find((s) => s.id === id) ?? null;
}

export interface MeetingSwitch {
  checked: boolean;
  disabled: boolean;
  note: string | null;
}

export function meetingSwitch(aiMomEnabled: boolean | undefined, member: MemberContext | null | undefined, saving: boolean): MeetingSwitch {
  const summaries = aiAllowed(member, "meetingSummaries");
  const transcription = aiAllowed(member, "meetingTranscription");
  const note =
    !summaries && !transcription
      ? "AI meeting summaries and live transcription are disabled by your organisation."
      : !transcription
        ? "Live transcription is disabled by your organisation."
        : !summaries
          ? "AI meeting summaries are disabled by your organisation."
          : null;
  return { checked: aiMomEnabled !== false && summaries, disabled: saving || !summaries, note };
}

export const MIN_PASSWORD = 12;

export function canChangePassword(f: { current: string; next: string; code: string; mfaEnabled: boolean; busy?: boolean }): boolean {
  return !f.busy && f.current.length > 0 && f.next.length >= MIN_PASSWORD && (!f.mfaEnabled || f.code.trim().length > 0);
}

export type CheckState = "idle" | "checking" | "latest" | "available" | "error";

export const CHECK_LINES: Record<CheckState, string> = {
  idle: "Check for the latest updates",
  checking: "Checking for updates…",
  latest: "You are on the latest version",
  available: "A new version is available",
  error: "Could not check for updates",
};

export const CHECK_TIMEOUT_MS = 15_000;

/**
 * One update check from the About page: asks the updater through the window event and waits for its
 * answer; without one after 15 seconds the check ends without a result. Returns a stop function.
 */
export function startUpdateCheck(onState: (s: CheckState) => void, win: Window = window): () => void {
  let done = false;
  const finish = (s: CheckState) => {
    if (done) return;
    done = true;
    clearTimeout(timer);
    win.removeEventListener(RESULT_EVENT, answer);
    onState(s);
  };
  const answer = (e: Event) => {
    const d = (e as CustomEvent).detail;
    if (d === "latest" || d === "available" || d === "error") finish(d);
  };
  const timer = setTimeout(() => finish("idle"), CHECK_TIMEOUT_MS);
  win.addEventListener(RESULT_EVENT, answer);
  onState("checking");
  win.dispatchEvent(new CustomEvent(CHECK_EVENT));
  return () => {
    done = true;
    clearTimeout(timer);
    win.removeEventListener(RESULT_EVENT, answer);
  };
}
