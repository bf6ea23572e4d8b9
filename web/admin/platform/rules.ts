// The platform view's texts: member names and marks, owners, dates, counts, and the search that
// waits for the typing to stop.
import { useEffect, useState } from "react";

export interface PlatformMember {
  membershipId: string;
  userId: string;
  firstName?: string | null;
  lastName?: string | null;
  email?: string | null;
  role?: { name?: string | null } | null;
  extraRoles?: Array<{ id: string; name: string }> | null;
  isOwner?: boolean;
  isGuest?: boolean;
  active?: boolean | null;
  joinedAt?: string | null;
}

/** First and last name, else the e-mail, else the user id; below it the e-mail, else the user id. */
export function memberLines(m: PlatformMember): { name: string; second: string } {
  const full = [m.firstName, m.lastName].filter(Boolean).join(" ").trim();
  return { name: full || m.email || m.userId, second: m.email || m.userId };
}

/** "Owner", "Guest", then "Deactivated" or "Active" when the account says which. */
export function memberMarks(m: PlatformMember): string[] {
  const out: string[] = [];
  if (m.isOwner) out.push("Owner");
  if (m.isGuest) out.push("Guest");
  if (m.active === false) out.push("Deactivated");
  else if (m.active === true) out.push("Active");
  return out;
}

export const roleLabel = (name: string | null | undefined) => (name ? name.replace(/_/g, " ") : "—");

/** Name, else e-mail, else "—"; the e-mail goes below only when both exist. */
export function ownerLines(owner: { name?: string | null; email?: string | null } | null | undefined): { main: string; below: string | null } {
  const name = owner?.name || "";
  const email = owner?.email || "";
  return { main: name || email || "—", below: name && email ? email : null };
}

const dateFormat = new Intl.DateTimeFormat("en-GB", { day: "numeric", month: "short", year: "numeric" });
/** "5 Mar 2026"; a missing or broken date "—". */
export function platformDate(value: string | null | undefined): string {
  const t = value ? Date.parse(value) : NaN;
  return Number.isFinite(t) ? dateFormat.format(t) : "—";
}

export const pendingText = (n: number | null | undefined) => (n ? `${n} pending` : "—");

export const invitationTotal = (byStatus: Record<string, number> | null | undefined) => Object.values(byStatus ?? {}).reduce((s, n) => s + (Number(n) || 0), 0);

export const membersShownLine = (shown: number, total: number) => (total > shown ? `Showing first ${shown} of ${total} members.` : null);

export const noMatchText = (search: string) => (search ? `No organisations match "${search}".` : "No organisations have registered yet.");

export const SEARCH_PAUSE_MS = 300;

/** The trimmed text, once typing has paused: one request per pause, not one per key. */
export function useSettledSearch(text: string, ms = SEARCH_PAUSE_MS): string {
  const [settled, setSettled] = useState(text.trim());
  useEffect(() => {
    const id = setTimeout(() => setSettled(text.trim()), ms);
    return () => clearTimeout(id);
  }, [text, ms]);
  return settled;
}
