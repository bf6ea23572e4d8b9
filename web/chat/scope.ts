// Points the drafts and saved-message stores at the signed-in user and the selected organisation.
import { useEffect } from "react";
import { useMainStore } from "@/store/main";
import { drafts, saved } from "./keep";

export function useChatScope(userId: string | null) {
  const org = useMainStore((s) => s.organisationId);
  useEffect(() => {
    if (!userId) return;
    void drafts.use({ userId, organisationId: org });
    saved.use({ userId, organisationId: org });
  }, [userId, org]);
}
