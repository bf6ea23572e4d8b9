// Hands the member context to every page, with the permission checks bound to it.
import { createContext, useContext, useLayoutEffect, useMemo, type ReactNode } from "react";
import {
  can,
  canAny,
  hasAreaPermission,
  hasPermission,
  hasPermissionPrefix,
  scopesFor,
  type DataScope,
  type MemberContext,
  type ScopeContext,
} from "@/api/permissions";
import { setEntryMember } from "./view-reads";

export interface MemberContextValue {
  member: MemberContext;
  can(permission: string): boolean;
  canAny(permissions: string[]): boolean;
  hasPermissionPrefix(prefix: string): boolean;
  /** The mail, social and growth areas' looser test. */
  hasAreaPermission(permission: string): boolean;
  scopesFor(module: string): DataScope[];
}

const Ctx = createContext<MemberContextValue | null>(null);

export function MemberContextProvider({ member, children }: { member: MemberContext; children: ReactNode }) {
  const value = useMemo<MemberContextValue>(
    () => ({
      member,
      can: (p) => can(member, p),
      canAny: (ps) => canAny(member, ps),
      hasPermissionPrefix: (p) => hasPermissionPrefix(member, p),
      hasAreaPermission: (p) => hasAreaPermission(member, p),
      scopesFor: (m) => scopesFor(member, m),
    }),
    [member],
  );
  // Views entered from outside React (the store) start their reads for this member. A renewed
  // context replaces the member without passing through none, which would count as a new arrival.
  useLayoutEffect(() => setEntryMember(member), [member]);
  useLayoutEffect(() => () => setEntryMember(null), []);
  return <Ctx.Provider value={value}>{children}</Ctx.Provider>;
}

export function useMemberContext(): MemberContextValue | null {
  return useContext(Ctx);
}

/** Scoped check for one record. */
export function usePermission(permission: string, scope?: ScopeContext): boolean {
  const m = useContext(Ctx)?.member;
  return can(m, permission, scope);
}

/** The mail, social and growth areas' looser test. */
export function useAreaPermission(permission: string): boolean {
  return hasAreaPermission(useContext(Ctx)?.member, permission);
}

/** The permission alone, ignoring data scopes. */
export function useHasPermission(permission: string): boolean {
  return hasPermission(useContext(Ctx)?.member, permission);
}

export function PermissionGate({
  permission,
  scope,
  fallback = null,
  children,
}: {
  permission: string;
  scope?: ScopeContext;
  fallback?: ReactNode;
  children: ReactNode;
}) {
  return usePermission(permission, scope) ? <>{children}</> : <>{fallback}</>;
}
