// Pending assistant actions: polled every 10 s while something that uses them is mounted.
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { useMainStore } from "@/store/main";

export interface PendingAction {
  id: string;
  actionType: string;
  createdAt: string;
  payload?: {
    title?: string;
    description?: string;
    subject?: string;
    summary?: string;
    participantIds?: string[];
    guests?: Array<{ name?: string; email?: string }>;
  };
}

export const PENDING_KEY = ["ai-pending-actions"] as const;

export function usePendingActions(enabled = true) {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({
    queryKey: PENDING_KEY,
    queryFn: () => apiRequest<PendingAction[]>("/ai/actions/pending"),
    enabled: !!org && enabled,
    refetchInterval: 10_000,
    meta: { suppressErrorToast: true },
  });
}
