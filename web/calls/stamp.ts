// The room header's date stamp and the elapsed-time clock.
import { calendarParts, dateTimeFormat, getDisplayTimeZone } from "@/api/timezone";

const MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"];

/** 1st, 2nd, 3rd, 4th … 11th, 12th, 13th … 21st, 22nd, 23rd. */
export function ordinal(n: number): string {
  const mod100 = n % 100;
  if (mod100 >= 11 && mod100 <= 13) return `${n}th`;
  const suffix = ({ 1: "st", 2: "nd", 3: "rd" } as Record<number, string>)[n % 10] ?? "th";
  return `${n}${suffix}`;
}

/** "March 3rd, 2026 | 9:05 AM" in the organisation's zone (the machine's while none is set), as every other time. */
export function headerStamp(d: Date, zone = getDisplayTimeZone()): string {
  const { year, month, day } = calendarParts(d, zone);
  const time = dateTimeFormat("en-US", { hour: "numeric", minute: "2-digit", timeZone: zone ?? undefined }).format(d);
  return `${MONTHS[month - 1]} ${ordinal(day)}, ${year} | ${time}`;
}

/** The meeting's stamp time: scheduled, else started, else created. */
export function stampSource(m: { scheduledAt?: string | null; startedAt?: string | null; createdAt?: string | null }): Date | null {
  const at = m.scheduledAt || m.startedAt || m.createdAt;
  const d = at ? new Date(at) : null;
  return d && !Number.isNaN(d.getTime()) ? d : null;
}

/** "MM:SS", or "H:MM:SS" from one hour on. */
export function elapsedText(ms: number): string {
  const s = Math.max(0, Math.floor(ms / 1000));
  const pad = (x: number) => String(x).padStart(2, "0");
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h > 0 ? `${h}:${pad(m)}:${pad(s % 60)}` : `${pad(m)}:${pad(s % 60)}`;
}

/** Above 99 unread shows "99+". */
export const unreadBadge = (n: number): string => (n > 99 ? "99+" : String(n));
