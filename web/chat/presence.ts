// Members' presence as the chat list and the open conversation show it (re-read as time passes,
// since the shown status depends on the time), and each status's dot colour.
import { useEffect, useState } from "react";
import { shownPresence, type PresenceStatus } from "@/api/presence";
import { useMainStore } from "@/store/main";

const PRESENCE_TICK_MS = 30_000;

export function usePresenceOf(): (userId: string) => PresenceStatus {
  const presence = useMainStore((s) => s.presenceByUser);
  const org = useMainStore((s) => s.organisationId);
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), PRESENCE_TICK_MS);
    return () => clearInterval(t);
  }, []);
  return (id) => shownPresence(presence[id], org, now);
}

export const DOT: Record<PresenceStatus, string> = { online: "bg-online", away: "bg-away", busy: "bg-busy", offline: "bg-offline" };
