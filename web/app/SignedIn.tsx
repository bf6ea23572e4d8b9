// Everything after sign-in: organisation, realtime connection, member context and the layout. It is
// its own chunk, so the sign-in screen loads none of it.
import { useEffect, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { getMe } from "@/api/auth";
import { friendlyAuthMessage } from "@/api/errors";
import { getMyContext, getOrganisations, getActiveOrganisation, setActiveOrganisation, type Organisation } from "@/api/orgs";
import { queryKeys } from "@/api/query";
import { applyOrganisationTimeZone } from "@/api/timezone";
import { RealtimeProvider } from "@/desktop/realtime-provider";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { GateError, GateSpinner } from "@/shell/gate-screens";
import { Layout } from "./Layout";
import { MemberContextProvider } from "@/shell/member-context";
import { OrgSetup } from "@/shell/OrgSetup";
import { PasswordChange } from "@/shell/PasswordChange";
import { preloadPage } from "@/shell/pages";
import { signOutAndReload } from "@/shell/sign-out";
import { registerAreas } from "./registrations";

// The areas reach the shell when the signed-in screens load, before their first render: the
// sign-in screen's own start carries none of the page map and registries.
registerAreas();

export default function OrgGate() {
  const orgId = useMainStore((s) => s.organisationId);
  const setOrganisation = useMainStore((s) => s.setOrganisation);
  const [settingUp, setSettingUp] = useState(false);
  const orgs = useQuery({ queryKey: queryKeys.organisations, queryFn: getOrganisations, staleTime: 60_000, retry: false });
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000, retry: false });
  // The first page loads while the organisations and the member context do.
  useEffect(() => preloadPage(useMainStore.getState().activeView), []);

  useEffect(() => {
    const list = orgs.data;
    if (!list) return;
    const storedId = getActiveOrganisation();
    if (list.length === 0) {
      if (storedId || orgId) {
        setActiveOrganisation(null);
        setOrganisation(null);
      }
    } else if (!storedId || !list.some((o) => o.id === storedId)) {
      setActiveOrganisation(list[0]!.id);
      setOrganisation(list[0]!.id);
    } else if (orgId !== storedId) {
      setOrganisation(storedId);
    }
  }, [orgs.data, orgId, setOrganisation]);

  const current = orgs.data?.find((o) => o.id === orgId);
  // Set while rendering, before the pages below format a date: applied in an effect, it came after
  // their first render, and a page that did not render again kept the machine's zone.
  applyOrganisationTimeZone(current?.timezone);

  if (orgs.isLoading) return <GateSpinner />;
  if (orgs.isError) {
    return (
      <GateError
        title="Couldn't load your organisations"
        message={friendlyAuthMessage(orgs.error, "Check your connection and try again.")}
        onRetry={() => void orgs.refetch()}
      >
        <Button variant="secondary" onClick={() => void signOutAndReload()}>
          Sign out
        </Button>
      </GateError>
    );
  }
  const forced = me.data?.mustChangePassword ? <PasswordChange me={me.data} /> : null;
  if ((orgs.data ?? []).length === 0 || settingUp) {
    return (
      <>
        <OrgSetup me={me.data} onBusy={setSettingUp} />
        {forced}
      </>
    );
  }
  return (
    <>
      {/* The realtime connection renders nothing until it exists: keep the page background under it. */}
      <div className="h-full bg-background">
        <RealtimeProvider key={orgId ?? "none"}>
          <MemberGate organisation={current} />
        </RealtimeProvider>
      </div>
      {forced}
    </>
  );
}

function MemberGate({ organisation }: { organisation?: Organisation }) {
  const orgId = useMainStore((s) => s.organisationId);
  const ctx = useQuery({ queryKey: queryKeys.meContext(orgId), queryFn: () => getMyContext(orgId!), enabled: !!orgId, staleTime: 5 * 60_000, retry: 1 });
  if (!orgId) return <GateError title="No organisation selected" message="Select or create an organisation to continue." />;
  if (ctx.isLoading) return <GateSpinner />;
  if (ctx.isError || !ctx.data) {
    return (
      <GateError
        title="Couldn't load your permissions"
        message={friendlyAuthMessage(ctx.error, "Check your connection and try again.")}
        onRetry={() => void ctx.refetch()}
      />
    );
  }
  const { id, organisationId, permissions, dataScopes, isSuperAdmin, roleName, roleCategory, aiPolicy, isPlatformOrganisation, roleIds } = ctx.data;
  return (
    <MemberContextProvider
      member={{
        id,
        organisationId,
        permissions: permissions ?? [],
        dataScopes: dataScopes ?? [],
        isSuperAdmin: !!isSuperAdmin,
        roleName: roleName ?? "",
        roleCategory: roleCategory ?? "",
        aiPolicy: aiPolicy ?? null,
        isPlatformOrganisation: !!isPlatformOrganisation,
        roleIds: roleIds ?? [],
      }}
    >
      <Layout organisation={organisation} isPlatformOrganisation={!!ctx.data.isPlatformOrganisation} />
    </MemberContextProvider>
  );
}
