// Texts of the whiteboard area that depend on numbers or ids.
export const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

export function boardCountLine(count: number, updatedAt: string): string {
  const d = new Date(updatedAt);
  const date = Number.isNaN(d.getTime()) ? "" : d.toLocaleDateString(undefined, { month: "short", day: "numeric", year: "numeric" });
  return `${plural(count, "object")} · ${date}`;
}

/** Up to four collaborator initials (the first two characters of the id, upper case) and how many more. */
export function collaboratorChips(ids: readonly string[]): { shown: string[]; more: number } {
  return { shown: ids.slice(0, 4).map((id) => id.slice(0, 2).toUpperCase()), more: Math.max(0, ids.length - 4) };
}

const CURSOR_COLORS = ["#e11d48", "#7c3aed", "#2563eb", "#059669", "#d97706", "#0891b2", "#db2777"];

/** The cursor colour of a user: a 32-bit string hash of the id picks one of seven. */
export function cursorColor(userId: string): string {
  let h = 0;
  for (let i = 0; i < userId.length; i++) h = (Math.imul(h, 31) + userId.charCodeAt(i)) | 0;
  return CURSOR_COLORS[Math.abs(h) % 7]!;
}

/** The workshop timer as m:ss. */
export function timerText(msLeft: number): string {
  const s = Math.max(0, Math.ceil(msLeft / 1000));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}
