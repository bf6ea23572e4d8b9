// Pin durations and the request body they make ("Forever" sends no duration).
export const PIN_DURATIONS = [
  { label: "Forever", minutes: 0 },
  { label: "24 hours", minutes: 1440 },
  { label: "7 days", minutes: 10080 },
  { label: "30 days", minutes: 43200 },
] as const;

export function pinBody(minutes: number, notify: boolean): { durationMinutes?: number; notify: boolean } {
  return minutes > 0 ? { durationMinutes: minutes, notify } : { notify };
}

/** The bar's next position: it wraps back to the first. */
export const nextPinIndex = (at: number, count: number) => (count ? (at + 1) % count : 0);
