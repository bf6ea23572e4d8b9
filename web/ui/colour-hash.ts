// A stable colour per person for carets and presence: h = h × 31 + code (signed 32-bit), |h| mod 10.
export const PRESENCE_COLOURS = [
  "#f2555a", "#e57c00", "#d69e2e", "#38a169", "#319795", "#3182ce", "#5a67d8", "#b83280", "#dd6b20", "#805ad5",
] as const;

export function colourFor(id: string): string {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) | 0;
  return PRESENCE_COLOURS[Math.abs(h) % PRESENCE_COLOURS.length]!;
}
