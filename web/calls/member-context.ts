// The signed-in member's context for the selected organisation (the cached query the shell loads):
// the AI policy for transcription and the rights of the in-call chat.
import { useQuery } from "@tanstack/react-query";
import { getMyContext } from "@/api/orgs";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";

export function useMemberContext() {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({ queryKey: queryKeys.meContext(org), queryFn: () => getMyContext(org!), enabled: !!org, staleTime: 5 * 60_000, retry: 1 });
}
