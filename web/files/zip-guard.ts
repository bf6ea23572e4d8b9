// Word and spreadsheet files are zip archives inflated in memory by their readers. Before handing
// one over, the central directory is read and an archive whose entries add up to more than the
// limit is refused, so a small crafted file cannot exhaust the renderer.

export const ZIP_INFLATE_LIMIT = 300 * 1024 * 1024;

const EOCD = 0x06054b50;
const CENTRAL = 0x02014b50;

/** Total uncompressed size named by the central directory, or null when it is not a readable zip. */
export function zipUncompressedTotal(bytes: Uint8Array): number | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const len = bytes.byteLength;
  // The end record is 22 bytes plus a comment of at most 65,535.
  let eocd = -1;
  for (let i = len - 22; i >= Math.max(0, len - 22 - 65535); i--) {
    if (view.getUint32(i, true) === EOCD) {
      eocd = i;
      break;
    }
  }
  if (eocd < 0) return null;
  const entries = view.getUint16(eocd + 10, true);
  let offset = view.getUint32(eocd + 16, true);
  let total = 0;
  for (let n = 0; n < entries; n++) {
    if (offset + 46 > len || view.getUint32(offset, true) !== CENTRAL) return null;
    // A zip64 entry marks its size 0xFFFFFFFF: counted as such, which is already over any limit.
    total += view.getUint32(offset + 24, true);
    const nameLen = view.getUint16(offset + 28, true);
    const extraLen = view.getUint16(offset + 30, true);
    const commentLen = view.getUint16(offset + 32, true);
    offset += 46 + nameLen + extraLen + commentLen;
  }
  return total;
}

/** Whether the archive may be inflated: readable and within the limit. */
export function zipWithinLimit(bytes: Uint8Array, limit = ZIP_INFLATE_LIMIT): boolean {
  const total = zipUncompressedTotal(bytes);
  return total !== null && total <= limit;
}
