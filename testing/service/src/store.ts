// In-memory state of the double. Everything here is rebuilt from the seed on reset; route modules
// that need their own tables keep them in `ext` (or their own module state cleared via onReset).
import { randomUUID, scryptSync, randomBytes, timingSafeEqual } from "node:crypto";

export interface User {
  id: string;
  email: string;
  passwordHash: string;
  firstName: string;
  lastName: string;
  avatarFileId: string | null;
  mustChangePassword: boolean;
  mfaEnabled: boolean;
  /** Base32 TOTP secret once enrolled (or during enrolment, in `pendingMfaSecret`). */
  mfaSecret: string | null;
  pendingMfaSecret: string | null;
  /** Users who must enrol before they get tokens. */
  mfaEnrollRequired: boolean;
  /** Hashes of unused recovery codes. */
  recoveryCodeHashes: string[];
  active: boolean;
  isPlatformAdmin: boolean;
  preferences: Record<string, unknown>;
  createdAt: string;
}

export interface Role {
  id: string;
  organisationId: string;
  name: string;
  description: string;
  roleCategory: string;
  permissions: string[];
  dataScopes: DataScope[];
  isSuperAdmin: boolean;
  /** The role new members get. */
  isDefault?: boolean;
  /** Built in: not edited or deleted through the role routes. */
  isSystem?: boolean;
  /** Members holding the role must use two-factor authentication. */
  mfaRequired?: boolean;
}

export interface DataScope {
  module: string;
  scope: string;
  scopeValue?: string;
}

export interface Organisation {
  id: string;
  name: string;
  slug: string;
  companyName: string | null;
  cin: string | null;
  gstin: string | null;
  address: string | null;
  timezone: string | null;
  logoFileId: string | null;
  /** The user who may delete the organisation. */
  ownerId: string;
  isPlatformOrganisation: boolean;
  aiPolicy: Record<string, boolean> | null;
  emailProvider: Record<string, unknown> | null;
  createdAt: string;
}

export interface Membership {
  id: string;
  organisationId: string;
  userId: string;
  roleId: string;
  createdAt: string;
}

export interface Workspace {
  id: string;
  organisationId: string;
  name: string;
  createdAt: string;
}

export interface Channel {
  id: string;
  organisationId: string;
  workspaceId: string;
  name: string;
  type: "public" | "private" | "direct";
  memberIds: string[];
  createdAt: string;
  /** Absent in the seed: the first member created it. */
  createdBy?: string;
  /** Moved by new messages; absent means createdAt. */
  updatedAt?: string;
  /** Channel roles other than "member" (the creator is "owner" unless set otherwise). */
  roles?: Record<string, "owner" | "moderator" | "member">;
}

export interface Notification {
  id: string;
  userId: string;
  organisationId: string;
  type: string;
  title: string;
  body: string;
  link: string | null;
  actorId?: string | null;
  resourceId?: string | null;
  read: boolean;
  createdAt: string;
}

export interface Invitation {
  id: string;
  /** Secret of the accept link; the map is keyed by it. */
  token: string;
  organisationId: string;
  roleId: string;
  email: string | null;
  /** "pending", "accepted" or "revoked"; a pending one past `expiresAt` reads as "expired". */
  status: "pending" | "accepted" | "revoked";
  expiresAt: string;
  /** The account made (or found) for the invitee by an invite with account creation. */
  userId: string | null;
  /** Set when the invite made the membership itself (revoking a pending invite takes it back). */
  membershipId: string | null;
  /** Set when the invite made the account (a resend then issues a new temporary password). */
  createdUser: boolean;
  invitedBy: string | null;
  createdAt: string;
}

export interface Store {
  users: Map<string, User>;
  organisations: Map<string, Organisation>;
  roles: Map<string, Role>;
  memberships: Map<string, Membership>;
  workspaces: Map<string, Workspace>;
  channels: Map<string, Channel>;
  notifications: Map<string, Notification>;
  invitations: Map<string, Invitation>;
  /** Password-reset codes by lower-cased e-mail (the double "sends" them by keeping them here). */
  resetCodes: Map<string, string>;
  /** Free tables for route modules, keyed by module name. */
  ext: Map<string, unknown>;
}

export function newStore(): Store {
  return {
    users: new Map(),
    organisations: new Map(),
    roles: new Map(),
    memberships: new Map(),
    workspaces: new Map(),
    channels: new Map(),
    notifications: new Map(),
    invitations: new Map(),
    resetCodes: new Map(),
    ext: new Map(),
  };
}

export function clearStore(s: Store): void {
  for (const v of Object.values(s)) (v as Map<unknown, unknown>).clear();
}

export const newId = (): string => randomUUID();
export const now = (): string => new Date().toISOString();

// Cheap scrypt parameters: this is a test double, and tests create users often.
const SCRYPT = { N: 1024, r: 8, p: 1 } as const;
export function hashSecret(secret: string): string {
  const salt = randomBytes(8);
  return `${salt.toString("hex")}:${scryptSync(secret, salt, 32, SCRYPT).toString("hex")}`;
}
export function checkSecret(secret: string, stored: string): boolean {
  const [salt, hash] = stored.split(":");
  if (!salt || !hash) return false;
  const got = scryptSync(secret, Buffer.from(salt, "hex"), 32, SCRYPT);
  return timingSafeEqual(got, Buffer.from(hash, "hex"));
}

export function findUserByEmail(s: Store, email: string): User | undefined {
  const e = email.trim().toLowerCase();
  for (const u of s.users.values()) if (u.email.toLowerCase() === e) return u;
  return undefined;
}

export function membershipOf(s: Store, orgId: string, userId: string): Membership | undefined {
  for (const m of s.memberships.values()) if (m.organisationId === orgId && m.userId === userId) return m;
  return undefined;
}

export function organisationsOf(s: Store, userId: string): Organisation[] {
  const out: Organisation[] = [];
  for (const m of s.memberships.values()) {
    if (m.userId !== userId) continue;
    const o = s.organisations.get(m.organisationId);
    if (o) out.push(o);
  }
  return out;
}

export function publicUser(u: User) {
  return {
    id: u.id,
    email: u.email,
    firstName: u.firstName,
    lastName: u.lastName,
    avatarFileId: u.avatarFileId,
    mustChangePassword: u.mustChangePassword,
    mfaEnabled: u.mfaEnabled,
    active: u.active,
    isPlatformAdmin: u.isPlatformAdmin,
    createdAt: u.createdAt,
  };
}
