// The safety scan every imported package passes before a format library sees it: a small crafted
// zip can name millions of entries or inflate to gigabytes inside the renderer. The central
// directory is walked and every entry is inflated in small slices while counting, so a bomb is
// stopped after a bounded amount of work and memory, whatever its headers claim.
import { UPLOAD_LIMIT } from "../rules";
import { loadFflate } from "@/files/format-libs";

type Fflate = Awaited<ReturnType<typeof loadFflate>>;

const MIB = 1024 * 1024;
export const SCAN_LIMITS = {
  entries: 10_000,
  entryBytes: 256 * MIB,
  totalBytes: 512 * MIB,
  slice: 16 * 1024,
};
export type ScanLimits = typeof SCAN_LIMITS;

/** A file refused before reading; the message is the user's text. */
export class PackageRefused extends Error {}

export const tooLarge = (name: string) => `${name} is larger than the 200 MB upload limit.`;
export const refusalTexts = {
  unreadable: (name: string) => `${name} isn't a readable package and can't be imported.`,
  damaged: (name: string) => `${name} is damaged and can't be imported.`,
  entries: (name: string, limit: number) => `${name} has more than ${limit.toLocaleString("en-US")} entries and can't be imported.`,
  encrypted: (name: string) => `${name} is encrypted and can't be imported.`,
  expands: (name: string, limit: string) => `${name} expands to more than ${limit} and can't be imported.`,
};

const mib = (bytes: number) => `${Math.round(bytes / MIB)} MiB`;

/** The upload limit applies to every imported file, zip or not. */
export function checkSize(file: { name: string; size: number }): void {
  if (file.size > UPLOAD_LIMIT) throw new PackageRefused(tooLarge(file.name));
}

export interface ScannedEntry {
  name: string;
  size: number;
}

/** Checks the package and answers its file entries (folders left out) with their sizes. */
export async function scanPackage(name: string, bytes: Uint8Array, limits: ScanLimits = SCAN_LIMITS): Promise<ScannedEntry[]> {
  checkSize({ name, size: bytes.byteLength });
  return scanWith(await loadFflate(), name, bytes, limits);
}

const EOCD = 0x06054b50;
const EOCD64 = 0x06064b50;
const EOCD64_LOCATOR = 0x07064b50;
const CENTRAL = 0x02014b50;
const LOCAL = 0x04034b50;
const U32 = 0xffffffff;

interface Entry {
  name: string;
  flags: number;
  method: number;
  compressed: number;
  size: number;
  offset: number;
}

export function scanWith(fflate: Fflate, name: string, bytes: Uint8Array, limits: ScanLimits): ScannedEntry[] {
  const refuse = (text: string): never => {
    throw new PackageRefused(text);
  };
  const damaged = () => refuse(refusalTexts.damaged(name));
  const entries = centralDirectory(
    bytes,
    limits.entries,
    () => refuse(refusalTexts.unreadable(name)),
    damaged,
    () => refuse(refusalTexts.entries(name, limits.entries)),
  );
  const out: ScannedEntry[] = [];
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let declaredTotal = 0;
  for (const e of entries) {
    // Bit 0 is the traditional cipher; method 99 is the AES extension.
    if (e.flags & 1 || e.method === 99) refuse(refusalTexts.encrypted(name));
    if (e.size > limits.entryBytes) refuse(refusalTexts.expands(name, mib(limits.entryBytes)));
    declaredTotal += e.size;
    if (declaredTotal > limits.totalBytes) refuse(refusalTexts.expands(name, mib(limits.totalBytes)));
  }
  let total = 0;
  for (const e of entries) {
    if (e.offset + 30 > bytes.byteLength || view.getUint32(e.offset, true) !== LOCAL) damaged();
    const start = e.offset + 30 + view.getUint16(e.offset + 26, true) + view.getUint16(e.offset + 28, true);
    const end = start + e.compressed;
    if (end > bytes.byteLength) damaged();
    let produced = 0;
    const count = (n: number) => {
      produced += n;
      total += n;
      // Past the declared size the headers lie; the limits stop even a consistent lie.
      if (produced > e.size) damaged();
      if (produced > limits.entryBytes) refuse(refusalTexts.expands(name, mib(limits.entryBytes)));
      if (total > limits.totalBytes) refuse(refusalTexts.expands(name, mib(limits.totalBytes)));
    };
    if (e.method === 0) {
      if (e.compressed !== e.size) damaged();
      count(e.size);
    } else if (e.method === 8) {
      const inflater = new fflate.Inflate((chunk) => count(chunk.length));
      try {
        if (start === end) inflater.push(new Uint8Array(0), true);
        for (let at = start; at < end; at += limits.slice) {
          const stop = Math.min(end, at + limits.slice);
          inflater.push(bytes.subarray(at, stop), stop === end);
        }
      } catch (err) {
        if (err instanceof PackageRefused) throw err;
        damaged();
      }
      if (produced !== e.size) damaged();
    } else damaged();
    if (!e.name.endsWith("/")) out.push({ name: e.name, size: e.size });
  }
  return out;
}

/** The central directory's entries; the end record may sit before a comment of up to 64 KiB. */
function centralDirectory(bytes: Uint8Array, maxEntries: number, unreadable: () => never, damaged: () => never, tooMany: () => never): Entry[] {
  const len = bytes.byteLength;
  if (len < 22) unreadable();
  const view = new DataView(bytes.buffer, bytes.byteOffset, len);
  let eocd = -1;
  for (let i = len - 22; i >= Math.max(0, len - 22 - 0xffff); i--) {
    if (view.getUint32(i, true) === EOCD) {
      eocd = i;
      break;
    }
  }
  if (eocd < 0) unreadable();
  let count = view.getUint16(eocd + 10, true);
  let offset = view.getUint32(eocd + 16, true);
  if ((count === 0xffff || offset === U32) && eocd >= 20 && view.getUint32(eocd - 20, true) === EOCD64_LOCATOR) {
    const at = Number(view.getBigUint64(eocd - 12, true));
    if (at + 56 > len || view.getUint32(at, true) !== EOCD64) damaged();
    count = Number(view.getBigUint64(at + 32, true));
    offset = Number(view.getBigUint64(at + 48, true));
  }
  if (count > maxEntries) tooMany();
  const entries: Entry[] = [];
  const decoder = new TextDecoder();
  // Walked until the signatures end rather than trusting the count alone.
  while (offset + 46 <= len && view.getUint32(offset, true) === CENTRAL) {
    if (entries.length >= maxEntries) tooMany();
    const nameLen = view.getUint16(offset + 28, true);
    const extraLen = view.getUint16(offset + 30, true);
    const commentLen = view.getUint16(offset + 32, true);
    if (offset + 46 + nameLen + extraLen > len) damaged();
    const e: Entry = {
      name: decoder.decode(bytes.subarray(offset + 46, offset + 46 + nameLen)),
      flags: view.getUint16(offset + 8, true),
      method: view.getUint16(offset + 10, true),
      compressed: view.getUint32(offset + 20, true),
      size: view.getUint32(offset + 24, true),
      offset: view.getUint32(offset + 42, true),
    };
    if (e.size === U32 || e.compressed === U32 || e.offset === U32) readZip64(view, offset + 46 + nameLen, extraLen, e, damaged);
    entries.push(e);
    offset += 46 + nameLen + extraLen + commentLen;
  }
  if (entries.length !== count) damaged();
  return entries;
}

/** Sizes and offset too large for the classic fields live in the zip64 extra field, in this order. */
function readZip64(view: DataView, at: number, extraLen: number, e: Entry, damaged: () => never): void {
  const end = at + extraLen;
  while (at + 4 <= end) {
    const id = view.getUint16(at, true);
    const size = view.getUint16(at + 2, true);
    if (id === 1) {
      let p = at + 4;
      const next = () => {
        if (p + 8 > at + 4 + size) damaged();
        const v = Number(view.getBigUint64(p, true));
        p += 8;
        return v;
      };
      if (e.size === U32) e.size = next();
      if (e.compressed === U32) e.compressed = next();
      if (e.offset === U32) e.offset = next();
      return;
    }
    at += 4 + size;
  }
  damaged();
}
