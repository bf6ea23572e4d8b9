// A person's colour in shared editors (carets, presence): a stable pick from ten by a hash of the
// user id (h = h × 31 + code, as a signed 32-bit value; index |h| mod the palette's size, ten for people).
export const PERSON_COLOURS = ["#f2555a", "#e57c00", "#d69e2e", "#38a169", "#319795", "#3182ce", "#5a67d8", "#b83280", "#dd6b20", "#805ad5"] as const;

/** A stable pick from `palette` by the hash of `id` (people's ten colours when none is given). */
export function colourHash(id: string, palette: readonly string[] = PERSON_COLOURS): string {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) | 0;
  return palette[Math.abs(h) % palette.length]!;
}
