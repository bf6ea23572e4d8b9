// One iCalendar (RFC 5545) builder for members' meetings and for guests, and the Google Calendar
// event-template link. Guest join passes its own uid, description, end and reminder.

/** UTC "YYYYMMDDTHHMMSSZ" of a moment. */
export function icsTime(t: number | Date): string {
  return new Date(t)
    .toISOString()
    .replace(/[-:]/g, "")
    .replace(/\.\d{3}/, "");
}

/**
 * Text value escaping. A bare CR is escaped like LF: left in, it would end the line and let a
 * title start properties of its own.
 */
export function escapeIcsText(s: string): string {
  return s
    .replace(/\\/g, "\\\\")
    .replace(/;/g, "\\;")
    .replace(/,/g, "\\,")
    .replace(/\r\n|\r|\n/g, "\\n");
}

const encoder = new TextEncoder();

/** Folds a content line over 75 octets: CR LF and a blank, never inside a UTF-8 sequence. */
export function foldIcsLine(line: string): string {
  if (encoder.encode(line).length <= 75) return line;
  const parts: string[] = [];
  let cur = "";
  let octets = 0;
  let limit = 75;
  for (const ch of line) {
    const n = encoder.encode(ch).length;
    if (octets + n > limit) {
      parts.push(cur);
      cur = "";
      octets = 0;
      // Continuation lines start with the blank, which counts.
      limit = 74;
    }
    cur += ch;
    octets += n;
  }
  parts.push(cur);
  return parts.join("\r\n ");
}

export interface IcsEvent {
  uid: string;
  title: string;
  description?: string | null;
  start: number;
  end: number;
  /** Minutes before the start; 0 writes no alarm. */
  reminderMinutes: number;
  now?: number;
}

export function buildIcs(e: IcsEvent): string {
  const title = escapeIcsText(e.title);
  const lines = [
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "PRODID:-//Corvanta//Meetings//EN",
    "CALSCALE:GREGORIAN",
    "BEGIN:VEVENT",
    "UID:" + e.uid,
    "DTSTAMP:" + icsTime(e.now ?? Date.now()),
    "DTSTART:" + icsTime(e.start),
    "DTEND:" + icsTime(e.end),
    "SUMMARY:" + title,
  ];
  if (e.description) lines.push("DESCRIPTION:" + escapeIcsText(e.description));
  if (e.reminderMinutes > 0) {
    const r = e.reminderMinutes;
    lines.push("BEGIN:VALARM", "ACTION:DISPLAY", r % 1440 === 0 ? `TRIGGER:-P${r / 1440}D` : `TRIGGER:-PT${r}M`, "DESCRIPTION:" + title, "END:VALARM");
  }
  lines.push("END:VEVENT", "END:VCALENDAR");
  return lines.map(foldIcsLine).join("\r\n");
}

/** The title with each run of other characters than letters, digits, "_" and "-" made "_", + ".ics". */
export function icsFileName(title: string): string {
  return (title.replace(/[^\p{L}\p{N}_-]+/gu, "_") || "meeting") + ".ics";
}

/** Google Calendar's event template; `details` is passed whole (guests give their own text). */
export function googleCalendarUrl(e: { title: string; start: number; end: number; details: string }): string {
  const q = new URLSearchParams({
    action: "TEMPLATE",
    text: e.title,
    dates: icsTime(e.start) + "/" + icsTime(e.end),
    details: e.details,
    location: "Corvanta",
  });
  return "https://calendar.google.com/calendar/render?" + q.toString();
}
