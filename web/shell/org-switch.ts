// Switching to another of the member's organisations: the stored choice first, so the start gate
// agrees with the store, then the store, which opens the home page of the new organisation.
// Organisation-scoped cache keys carry the id, so nothing cached has to be emptied.
import { setActiveOrganisation } from "@/api/orgs";
import { useMainStore } from "@/store/main";

/** Returns whether anything changed: choosing the organisation already shown does nothing. */
export function switchOrganisation(id: string): boolean {
  const store = useMainStore.getState();
  if (!id || id === store.organisationId) return false;
  setActiveOrganisation(id);
  store.setOrganisation(id);
  return true;
}
