// Sheet names: forbidden characters removed, at most 31 characters, unique in any case.
const FORBIDDEN = /[[\]:*?/\\]/g;

export function cleanSheetName(name: string): string {
  const s = name.replace(FORBIDDEN, "").trim().slice(0, 31);
  return s || "Sheet";
}

const RANDOM_CHARS = "abcdefghijklmnopqrstuvwxyz0123456789";

/** A clean name no other sheet uses: " 2" … " 99" after 28 characters, else four random characters. */
export function uniqueSheetName(name: string, others: string[], random: () => number = Math.random): string {
  const base = cleanSheetName(name);
  const used = new Set(others.map((o) => o.toLowerCase()));
  if (!used.has(base.toLowerCase())) return base;
  for (let n = 2; n <= 99; n++) {
    const candidate = `${base.slice(0, 28)} ${n}`;
    if (!used.has(candidate.toLowerCase())) return candidate;
  }
  let tail = "";
  for (let i = 0; i < 4; i++) tail += RANDOM_CHARS[Math.floor(random() * RANDOM_CHARS.length)];
  return `${base.slice(0, 24)} ${tail}`;
}
