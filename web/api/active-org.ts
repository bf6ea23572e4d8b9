// The selected organisation: kept in memory and copied to local storage.
const KEY = "corvanta:organisationId";
let current: string | null | undefined;

function readStored(): string | null {
  try {
    return localStorage.getItem(KEY);
  } catch {
    return null;
  }
}

export function getActiveOrganisation(): string | null {
  return current ?? readStored();
}

export function setActiveOrganisation(id: string | null): void {
  current = id;
  try {
    if (id) localStorage.setItem(KEY, id);
    else localStorage.removeItem(KEY);
  } catch {
    // storage unavailable: the in-memory value still holds for this run
  }
}
