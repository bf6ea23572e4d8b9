// Serial day numbers (days since 30 December 1899) and calendar dates, always in UTC: a date typed
// as text names a calendar day, and that day must not move with the machine's time zone.
const EPOCH_OFFSET = 25569; // serial of 1 January 1970
const DAY_MS = 86_400_000;

export function serialFromUTC(ms: number): number {
  return ms / DAY_MS + EPOCH_OFFSET;
}

export function dateOfSerial(serial: number): Date {
  return new Date(Math.round((serial - EPOCH_OFFSET) * DAY_MS));
}

export function serialOfDate(y: number, m: number, d: number): number {
  const ms = Date.UTC(y, m, d);
  return Math.round(ms / DAY_MS) + EPOCH_OFFSET;
}

/** Day of the week (0 = Sunday) of a serial's calendar day. */
export function weekday(serial: number): number {
  return dateOfSerial(Math.floor(serial)).getUTCDay();
}

const ISO_DATE = /^\s*(\d{4})-(\d{2})-(\d{2})\s*$/;
const HAS_ZONE = /(Z|[+-]\d{2}:?\d{2}|\b(UTC|GMT)\b)\s*$/i;

/**
 * The serial of the calendar day a text names, or null. The platform parser reads a bare ISO date
 * as UTC and most other forms as local midnight; the day's fields are read back in that same frame
 * and turned into a UTC date, so the serial does not depend on the time zone.
 */
export function parseDateText(text: string): number | null {
  const iso = ISO_DATE.exec(text);
  if (iso) {
    const y = Number(iso[1]);
    const m = Number(iso[2]);
    const d = Number(iso[3]);
    if (m < 1 || m > 12 || d < 1 || d > 31) return null;
    return serialOfDate(y, m - 1, d);
  }
  const t = new Date(text);
  if (Number.isNaN(t.getTime())) return null;
  if (HAS_ZONE.test(text)) return serialOfDate(t.getUTCFullYear(), t.getUTCMonth(), t.getUTCDate());
  return serialOfDate(t.getFullYear(), t.getMonth(), t.getDate());
}

export function todaySerial(now = Date.now()): number {
  return Math.floor(serialFromUTC(now));
}
