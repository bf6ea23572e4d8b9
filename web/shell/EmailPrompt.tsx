// Asks an organisation administrator to set up the outgoing mail server while the selected
// organisation has none. Completing or skipping hides it until the layout is rebuilt.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { getEmailProvider } from "@/api/orgs";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { EmailServiceDialog } from "./OrgDialogs";
import { useMemberContext } from "./member-context";

export function EmailPrompt() {
  const orgId = useMainStore((s) => s.organisationId);
  const allowed = useMemberContext()?.can("admin.organization.settings") ?? false;
  const [hidden, setHidden] = useState(false);
  const provider = useQuery({
    queryKey: queryKeys.emailProvider(orgId),
    queryFn: () => getEmailProvider(orgId!),
    enabled: allowed && !!orgId,
    staleTime: 60_000,
    meta: { suppressErrorToast: true },
  });
  if (!orgId || !allowed || hidden || !provider.isSuccess || provider.data !== null) return null;
  return (
    <EmailServiceDialog
      open
      organisationId={orgId}
      onDone={() => {
        toast.success("Email settings configured successfully");
        setHidden(true);
      }}
      onSkip={() => setHidden(true)}
    />
  );
}
