import { useQuery } from "@tanstack/react-query";
import { useMainStore } from "@/store/main";
import { getTutorialCatalog, helpKeys } from "./api";

/** The member's tutorial catalogue with progress (its failure has its own text, no toast). */
export function useCatalog() {
  const orgId = useMainStore((s) => s.organisationId);
  return useQuery({ queryKey: helpKeys.catalog(orgId), queryFn: getTutorialCatalog, staleTime: 60_000, meta: { suppressErrorToast: true } });
}
