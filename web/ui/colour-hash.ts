// A person's colour in shared editors (carets, presence): a stable pick from ten by a hash of the
// user id (h = h × 31 + code, as a signed 32-bit value; index |h| mod 10).
export const PERSON_COLOURS = ["#f2555a", "#e57c00", "#d69e2e", "#38a169", "#319795", "#3182ce", "#5a67d8", "#b83280", "#dd6b20", "#805ad5"] as const;

export function colourHash(id: string): string {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) | 0;
  return PERSON_COLOURS[Math.abs(h) % 10]!;
}
