// Meeting-due reminders over every page: a 15-second tick picks due meetings; each new one plays
// the notification sound once and raises a desktop notification; banners offer Join and Dismiss.
import { useEffect, useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { getMe } from "@/api/auth";
import { queryKeys } from "@/api/query";
import { playSound } from "@/api/realtime-sounds";
import { showDesktopNotification } from "@/native/notifications";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { useMeetings } from "./api";
import { openMeeting } from "@/calls/open";
import { dueMeetings, reminderBody, REMINDER_TICK_MS } from "./reminders";
import type { Meeting } from "./types";

// Dismissals last while the page lives.
const dismissed = new Set<string>();

export default function ReminderBanners() {
  const q = useMeetings();
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  const active = useMainStore((s) => s.activeMeetingId);
  const [due, setDue] = useState<Meeting[]>([]);
  const raised = useRef(new Set<string>());
  const latest = useRef({ list: q.data, me: me.data?.id ?? null, active });
  latest.current = { list: q.data, me: me.data?.id ?? null, active };

  useEffect(() => {
    const tick = () => {
      const { list, me: userId, active: activeId } = latest.current;
      const now = dueMeetings(list ?? [], Date.now(), userId, dismissed, activeId);
      for (const m of now) {
        if (raised.current.has(m.id)) continue;
        raised.current.add(m.id);
        playSound("/sounds/notification-sound.mp3");
        showDesktopNotification({ title: "Meeting starting", body: reminderBody(m.title) });
      }
      setDue(now);
    };
    tick();
    const t = setInterval(tick, REMINDER_TICK_MS);
    return () => clearInterval(t);
  }, [q.data, me.data?.id, active]);

  const dismiss = (id: string) => {
    dismissed.add(id);
    setDue((d) => d.filter((m) => m.id !== id));
  };
  if (!due.length) return null;
  return (
    <div className="fixed left-1/2 top-3 z-40 flex w-[min(92vw,28rem)] -translate-x-1/2 flex-col gap-2">
      {due.map((m) => (
        <div
          key={m.id}
          role="alert"
          aria-label={`Reminder ${m.title}`}
          className="flex items-center gap-3 rounded-lg border border-border bg-surface p-3 shadow-lg"
        >
          <div className="min-w-0 flex-1">
            <p className="truncate text-sm font-medium">{m.title}</p>
            <p className="text-xs text-text-muted">{m.status === "started" ? "In progress — tap to join" : "Scheduled for now"}</p>
          </div>
          <Button
            size="sm"
            onClick={() => {
              dismiss(m.id);
              openMeeting(m);
            }}
          >
            Join
          </Button>
          <Button size="sm" variant="ghost" onClick={() => dismiss(m.id)}>
            Dismiss
          </Button>
        </div>
      ))}
    </div>
  );
}
