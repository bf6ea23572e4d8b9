// The selected organisation: kept in memory and in the persisted values, so the choice survives a
// restart. The boot loads it (loadActiveOrganisation) before the gates read it.
import { persistedDelete, persistedGet, persistedSet } from "@/native/db/persisted";

const KEY = "corvanta:organisationId";
// undefined until loaded or set in this run.
let current: string | null | undefined;

/** Reads the kept organisation once; a choice made meanwhile in this run wins. */
export async function loadActiveOrganisation(): Promise<string | null> {
  if (current === undefined) {
    const stored = await persistedGet<unknown>(KEY).catch(() => undefined);
    if (current === undefined) current = typeof stored === "string" && stored ? stored : null;
  }
  return current;
}

export function getActiveOrganisation(): string | null {
  return current ?? null;
}

export function setActiveOrganisation(id: string | null): void {
  current = id;
  if (id) persistedSet(KEY, id);
  else persistedDelete(KEY);
}
