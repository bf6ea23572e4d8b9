// The organisation's declared policies: two-factor (required, and from when) and AI (a master
// switch, external processing and one flag per feature; a flag never set counts as on).
import type { Ctx } from "./context.ts";

export const AI_FLAGS = [
  "aiEnabled",
  "externalProcessingAllowed",
  "meetingTranscription",
  "meetingSummaries",
  "smartReplies",
  "codeAssistant",
  "recruitmentAi",
  "workspaceAi",
] as const;

/** Every flag of the AI policy, the missing ones on. */
export function fullAiPolicy(stored: Record<string, boolean> | null): Record<string, boolean> {
  return Object.fromEntries(AI_FLAGS.map((k) => [k, stored?.[k] !== false]));
}

export interface MfaPolicy {
  required: boolean;
  enforcedAt: string | null;
}

/** The organisation's two-factor policy (not required until an administrator says so). */
export function mfaPolicy(ctx: Ctx, orgId: string): MfaPolicy {
  let all = ctx.store.ext.get("mfa-policies") as Map<string, MfaPolicy> | undefined;
  if (!all) ctx.store.ext.set("mfa-policies", (all = new Map()));
  let p = all.get(orgId);
  if (!p) all.set(orgId, (p = { required: false, enforcedAt: null }));
  return p;
}

/** Holders of a role that requires two-factor who have not enrolled enrol at their next sign-in. */
export function enrolHoldersOf(ctx: Ctx, roleId: string): void {
  if (!ctx.store.roles.get(roleId)?.mfaRequired) return;
  for (const m of ctx.store.memberships.values()) {
    const u = m.roleId === roleId ? ctx.store.users.get(m.userId) : undefined;
    if (u && !u.mfaEnabled) u.mfaEnrollRequired = true;
  }
}
