// Invitations to an organisation: the answer shape, the account and temporary password an invite
// makes (the administration's and HR's invitations alike), and acceptance at the invitee's first
// sign-in.
import { randomBytes } from "node:crypto";
import type { Ctx } from "./context.ts";
import { hashSecret, newId, now, type Invitation, type User } from "./store.ts";
import { syncOrg } from "./org-access.ts";

/** How long an invitation stays open. */
export const INVITATION_DAYS = 7;

export const invitationExpiry = () => new Date(Date.now() + INVITATION_DAYS * 86_400_000).toISOString();

/** A pending invitation past its expiry reads as "expired". */
export function invitationStatus(inv: Invitation): string {
  return inv.status === "pending" && Date.parse(inv.expiresAt) <= Date.now() ? "expired" : inv.status;
}

export function invitationView(ctx: Ctx, inv: Invitation) {
  return {
    id: inv.id,
    email: inv.email,
    roleId: inv.roleId,
    status: invitationStatus(inv),
    expiresAt: inv.expiresAt,
    userId: inv.userId,
    acceptUrl: `${ctx.origin()}/invitations/accept?token=${encodeURIComponent(inv.token)}`,
    createdAt: inv.createdAt,
  };
}

/** 16 characters of 96 random bits: above the 12-character minimum of a password. */
export const temporaryPassword = () => randomBytes(12).toString("base64url");

/** The invitee has signed in: their pending invitations with an account are accepted. */
export function acceptAtSignIn(ctx: Ctx, userId: string): void {
  for (const inv of ctx.store.invitations.values()) {
    if (inv.userId !== userId || inv.status !== "pending") continue;
    inv.status = "accepted";
    syncOrg(ctx, inv.organisationId, "organisation.invitation_accepted", inv.id);
  }
}

/** The account an invitation makes: active, with a temporary password to change at the first sign-in. */
export function newUser(email: string, firstName: string, lastName: string, password: string, mfaRequired: boolean): User {
  return {
    id: newId(),
    email,
    passwordHash: hashSecret(password),
    firstName,
    lastName,
    avatarFileId: null,
    mustChangePassword: true,
    mfaEnabled: false,
    mfaSecret: null,
    pendingMfaSecret: null,
    mfaEnrollRequired: mfaRequired,
    recoveryCodeHashes: [],
    active: true,
    isPlatformAdmin: false,
    preferences: {},
    createdAt: now(),
  };
}
