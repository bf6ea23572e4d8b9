// The safety scan every imported package passes before a format library sees it: a small crafted
// zip can name millions of entries or inflate to gigabytes inside the renderer. The central
// directory is walked and every entry is inflated in small slices while counting, so a bomb is
// stopped after a bounded amount of work and memory, whatever its headers claim.
import { UPLOAD_LIMIT } from "../rules";
import { loadFflate } from "@/files/format-libs";
import { centralDirectory } from "@/files/zip-guard";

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

const LOCAL = 0x04034b50;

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
