// A meeting card: times, title, state, countdown, people, the guest link once fetched, and the
// actions the user's role allows.
import * as Menu from "@radix-ui/react-dropdown-menu";
import { MoreHorizontal } from "lucide-react";
import { Button } from "@/ui/button";
import { getDisplayTimeZone } from "@/api/timezone";
import { accentIndex, countdown, formatter, meetingEnd, meetingStart } from "./times";
import type { GuestLink, Meeting } from "./types";

const ACCENTS = ["#2563eb", "#7c3aed", "#db2777", "#ea580c", "#0891b2", "#65a30d"];
const SUCCESS = "#16a34a";
const OFFLINE = "#9ca3af";
const ITEM = "cursor-pointer rounded-md px-2 py-1.5 outline-none data-[highlighted]:bg-surface-elevated";

/** "9:30 AM" in the organisation's zone. */
export const timeOf = (t: number) => formatter(getDisplayTimeZone(), { hour: "numeric", minute: "2-digit" }).format(new Date(t));

export function accentColour(m: Meeting): string {
  if (m.status === "started") return SUCCESS;
  if (m.status === "ended") return OFFLINE;
  return ACCENTS[accentIndex(m.id)]!;
}

export interface CardActions {
  open(m: Meeting): void;
  copyGuestLink(m: Meeting): void;
  copyJoinCode(m: Meeting): void;
  addToCalendar(m: Meeting): void;
  emailInvite(m: Meeting): void;
  summary(m: Meeting): void;
  end(m: Meeting): void;
}

export function MeetingCard({
  m,
  me,
  now,
  link,
  canConduct,
  nameOf,
  act,
}: {
  m: Meeting;
  me: string | null;
  now: number;
  link?: GuestLink;
  canConduct: boolean;
  nameOf(userId: string): string;
  act: CardActions;
}) {
  const start = meetingStart(m);
  const end = meetingEnd(m);
  const people = [
    ...new Set([
      m.createdBy,
      ...(m.invitees ?? []).map((i) => i.userId),
      ...(m.participants ?? []).filter((p) => !p.guestName && !p.userId.startsWith("guest.")).map((p) => p.userId),
    ]),
  ];
  const guests = (m.participants ?? []).filter((p) => p.guestName || p.userId.startsWith("guest.")).length;
  const soon = m.status === "scheduled" ? countdown(start, now) : null;
  const voice = m.type === "voice_room";
  const primary = m.status === "ended" ? null : m.createdBy === me && m.status !== "started" ? "Start" : "Join";
  return (
    <article aria-label={m.title} className="flex gap-3 rounded-lg border border-border bg-surface p-3">
      <div className="w-1 shrink-0 rounded-full" style={{ background: accentColour(m) }} />
      <div className="w-24 shrink-0 text-sm">
        <p className="font-medium">{Number.isNaN(start) ? "" : timeOf(start)}</p>
        <p className="text-xs text-text-muted">{end !== null ? "– " + timeOf(end) : voice ? "Voice room" : "Open ended"}</p>
      </div>
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-2">
          <h3 className="truncate font-medium">{m.title}</h3>
          {m.status === "started" ? <span className="rounded bg-green-600 px-1.5 py-0.5 text-xs text-white">Live</span> : null}
          {soon ? <span className="text-xs text-primary">{soon}</span> : null}
          {m.recurrence ? <span className="text-xs text-text-muted">{m.recurrence[0]!.toUpperCase() + m.recurrence.slice(1)}</span> : null}
          {m.isRecording ? <span className="text-xs text-red-600">Recording</span> : null}
        </div>
        <p className="truncate text-xs text-text-muted">
          {m.description || (voice ? "Voice room" : "Meeting")}
          {m.joinCode ? " · Code " + m.joinCode : ""}
        </p>
        {link ? (
          <p className="truncate text-xs text-text-muted">
            {link.url} · expires {formatter(getDisplayTimeZone(), { day: "numeric", month: "short" }, "en-GB").format(new Date(link.expiresAt))}
          </p>
        ) : null}
        <div className="mt-1 flex items-center gap-1">
          {people.slice(0, 5).map((id) => (
            <span key={id} title={nameOf(id)} className="grid h-6 w-6 place-items-center rounded-full bg-surface-elevated text-[10px] font-semibold">
              {initials(nameOf(id))}
            </span>
          ))}
          {guests ? <span className="text-xs text-text-muted">+{guests}</span> : null}
        </div>
      </div>
      <div className="flex shrink-0 items-start gap-1">
        {primary ? (
          <Button size="sm" onClick={() => act.open(m)}>
            {primary}
          </Button>
        ) : null}
        <Menu.Root modal={false}>
          <Menu.Trigger aria-label="Meeting options" className="grid h-8 w-8 place-items-center rounded-md hover:bg-surface-elevated">
            <MoreHorizontal size={16} />
          </Menu.Trigger>
          <Menu.Portal>
            <Menu.Content align="end" className="z-50 min-w-44 rounded-lg border border-border bg-surface p-1 text-sm text-text shadow-lg">
              {m.status !== "ended" ? (
                <Menu.Item className={ITEM} onSelect={() => act.copyGuestLink(m)}>
                  Copy guest link
                </Menu.Item>
              ) : null}
              {m.joinCode ? (
                <Menu.Item className={ITEM} onSelect={() => act.copyJoinCode(m)}>
                  Copy join code
                </Menu.Item>
              ) : null}
              <Menu.Item className={ITEM} onSelect={() => act.addToCalendar(m)}>
                Add to calendar
              </Menu.Item>
              {m.status !== "ended" ? (
                <Menu.Item className={ITEM} onSelect={() => act.emailInvite(m)}>
                  Email guest invite
                </Menu.Item>
              ) : null}
              {m.status === "ended" ? (
                <Menu.Item className={ITEM} onSelect={() => act.summary(m)}>
                  AI summary
                </Menu.Item>
              ) : null}
              {m.status === "started" && (m.createdBy === me || canConduct) ? (
                <Menu.Item className={ITEM} onSelect={() => act.end(m)}>
                  End meeting
                </Menu.Item>
              ) : null}
            </Menu.Content>
          </Menu.Portal>
        </Menu.Root>
      </div>
    </article>
  );
}

function initials(name: string): string {
  const parts = name.trim().split(/\s+/).filter(Boolean);
  return ((parts[0]?.[0] ?? "?") + (parts[1]?.[0] ?? "")).toUpperCase();
}
