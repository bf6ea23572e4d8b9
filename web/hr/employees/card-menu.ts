// What an employee card's menu offers: each item follows the record's status, its exit cases, the
// state of its login and the viewer's rights.
import type { User } from "@/api/auth";
import { effectiveStatus, hasOpenExit } from "../kit/records";
import type { Employee } from "../kit/types";

export type CardAction =
  | { kind: "view"; label: "View profile" }
  | { kind: "edit"; label: "Edit" }
  | { kind: "invite"; label: "Invite" | "Resend invite" }
  | { kind: "deactivate"; label: "Deactivate" }
  | { kind: "activate"; label: "Activate" | "Reactivate" }
  | { kind: "terminate"; label: "Terminate" };

export interface MenuRights {
  edit: boolean;
  delete: boolean;
}

/**
 * The menu of an employee card. `users` holds the user records found for the page; a record whose
 * user is not among them has lost its login and is offered an invitation.
 */
export function cardMenu(e: Employee, users: ReadonlyMap<string, Pick<User, "active" | "mustChangePassword">>, rights: MenuRights): CardAction[] {
  const out: CardAction[] = [{ kind: "view", label: "View profile" }];
  const status = effectiveStatus(e);
  if (rights.edit) {
    out.push({ kind: "edit", label: "Edit" });
    const user = e.userId ? users.get(e.userId) : undefined;
    // The service invites only a record that is active in effect: one leaving is not offered it.
    if (e.status === "active" && status === "active") {
      if (!user) out.push({ kind: "invite", label: "Invite" });
      else if (user.mustChangePassword) out.push({ kind: "invite", label: "Resend invite" });
    }
    if (status === "active" && user && user.active !== false && !user.mustChangePassword) out.push({ kind: "deactivate", label: "Deactivate" });
    if ((e.status === "inactive" || e.status === "terminated") && !hasOpenExit(e) && reactivatable(e))
      out.push({ kind: "activate", label: e.status === "terminated" ? "Reactivate" : "Activate" });
  }
  if (rights.delete && status !== "terminated") out.push({ kind: "terminate", label: "Terminate" });
  return out;
}

/**
 * A terminated record comes back only once its exit was cancelled: after a completed exit the
 * service keeps the status locked, so offering it would only end in a refusal.
 */
const reactivatable = (e: Employee) => e.status !== "terminated" || (e.offboardingCases ?? []).every((c) => c.status === "cancelled");

/** The body of a status change, and the toast when it fails. */
export const statusBody = (a: CardAction): { status: "active" | "inactive" } | null =>
  a.kind === "deactivate" ? { status: "inactive" } : a.kind === "activate" ? { status: "active" } : null;
export const STATUS_FAILED = "Couldn't update the employee.";
