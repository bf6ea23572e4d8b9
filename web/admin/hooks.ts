// One action's state: busy while it runs, the service's worded failure (or the fixed text) after.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { friendlyAuthMessage } from "@/api/errors";
import { useMainStore } from "@/store/main";

export function useAction<A extends unknown[]>(fn: (...args: A) => Promise<unknown>, failure: string, invalidate: string[] = []) {
  const qc = useQueryClient();
  const org = useMainStore((s) => s.organisationId) ?? "none";
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = async (...args: A): Promise<boolean> => {
    setBusy(true);
    setError(null);
    try {
      await fn(...args);
      await Promise.all(invalidate.map((k) => qc.invalidateQueries({ queryKey: [k, org] })));
      return true;
    } catch (e) {
      setError(friendlyAuthMessage(e, failure));
      return false;
    } finally {
      setBusy(false);
    }
  };
  return { run, busy, error, setError };
}
