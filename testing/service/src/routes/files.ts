// The /files API: presigned and multipart uploads into the double's storage (the service signs,
// the client transfers, the service checks size and SHA-256 on completion), the form upload, and
// file records with signed download URLs.
import { createHash } from "node:crypto";
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, now, type User } from "../store.ts";
import { storageOf } from "./storage.ts";

/** The largest file an upload may carry; the drive's policy and its control set it. */
export function uploadLimit(ctx: Ctx): number {
  const v = ctx.store.ext.get("upload-limit");
  return typeof v === "number" ? v : 100 * 1024 * 1024 * 1024;
}

export interface StoredFile {
  id: string;
  originalName: string;
  mimeType: string;
  size: number;
  sha256: string;
  category: string;
  resourceType: string | null;
  resourceId: string | null;
  folderId: string | null;
  driveId: string | null;
  organisationId: string | null;
  uploadedBy: string;
  key: string;
  status: "pending" | "ready";
  createdAt: string;
  updatedAt: string;
  version: number;
  /** Filled on completion: the text preview of text files, the entries of zip archives. */
  metadata: { textPreview?: string; archiveEntries?: string[]; archiveEntryCount?: number };
  /** Set while the file is in the trash. */
  trashedAt: string | null;
  /** The malware scan of an upload: its result, known once `readyAt` (ms) has passed. */
  scan?: { result: ScanResult; readyAt: number };
}

export type ScanResult = "clean" | "infected" | "quarantined" | "failed" | "never";
const SCAN_MS = 600;

/** What the file pipeline reports now: the file's status and its scan's. */
export function scanOutcome(f: StoredFile): { status: string; scan: string } {
  if (!f.scan) return { status: "processed", scan: "clean" };
  if (f.scan.result === "never" || Date.now() < f.scan.readyAt) return { status: "processing", scan: "pending" };
  if (f.scan.result === "quarantined" || f.scan.result === "failed") return { status: f.scan.result, scan: f.scan.result === "failed" ? "failed" : "infected" };
  return { status: "processed", scan: f.scan.result };
}

interface Session {
  id: string;
  file: StoredFile;
  partCount: number;
  partSize: number;
  parts: Map<number, { etag: string; size: number }>;
}

export function tables(ctx: Ctx) {
  let t = ctx.store.ext.get("files") as { files: Map<string, StoredFile>; sessions: Map<string, Session> } | undefined;
  if (!t) ctx.store.ext.set("files", (t = { files: new Map(), sessions: new Map() }));
  return t;
}

const sha256 = (b: Buffer) => createHash("sha256").update(b).digest("hex");

export function view(f: StoredFile) {
  const { key: _key, sha256: _sha, uploadedBy, trashedAt: _t, scan: _scan, ...rest } = f;
  return { ...rest, uploadedBy, uploaderId: uploadedBy };
}

/** What the service reads from a completed upload for previews. */
export function describeContent(f: StoredFile, bytes: Buffer): void {
  const type = f.mimeType.toLowerCase();
  if (type.startsWith("text/") || type === "application/json") f.metadata.textPreview = bytes.toString("utf8").slice(0, 20_000);
  const entries = zipEntryNames(bytes);
  if (entries) {
    f.metadata.archiveEntries = entries.slice(0, 100);
    f.metadata.archiveEntryCount = entries.length;
  }
}

/** Entry names from a zip's central directory, or null when it is not one. */
export function zipEntryNames(b: Buffer): string[] | null {
  if (b.length < 22) return null;
  let eocd = -1;
  for (let i = b.length - 22; i >= Math.max(0, b.length - 22 - 65535); i--) {
    if (b.readUInt32LE(i) === 0x06054b50) {
      eocd = i;
      break;
    }
  }
  if (eocd < 0) return null;
  const count = b.readUInt16LE(eocd + 10);
  let off = b.readUInt32LE(eocd + 16);
  const names: string[] = [];
  for (let n = 0; n < count; n++) {
    if (off + 46 > b.length || b.readUInt32LE(off) !== 0x02014b50) return null;
    const nameLen = b.readUInt16LE(off + 28);
    names.push(b.subarray(off + 46, off + 46 + nameLen).toString("utf8"));
    off += 46 + nameLen + b.readUInt16LE(off + 30) + b.readUInt16LE(off + 32);
  }
  return names;
}

/** Splits a multipart/form-data body into its fields and files. */
export function parseForm(raw: Buffer, contentType: string): Map<string, { value: Buffer; filename?: string; type?: string }> {
  const out = new Map<string, { value: Buffer; filename?: string; type?: string }>();
  const m = contentType.match(/boundary=(?:"([^"]+)"|([^;]+))/i);
  if (!m) return out;
  const delim = Buffer.from("--" + (m[1] ?? m[2]));
  let pos = raw.indexOf(delim);
  while (pos >= 0) {
    const start = pos + delim.length;
    if (raw.subarray(start, start + 2).toString() === "--") break;
    const next = raw.indexOf(delim, start);
    if (next < 0) break;
    const part = raw.subarray(start + 2, next - 2); // skip CRLF after the delimiter and before the next
    const headEnd = part.indexOf("\r\n\r\n");
    if (headEnd >= 0) {
      const head = part.subarray(0, headEnd).toString("utf8");
      const name = head.match(/name="([^"]*)"/i)?.[1];
      const filename = head.match(/filename="([^"]*)"/i)?.[1];
      const type = head.match(/content-type:\s*([^\r\n]+)/i)?.[1];
      if (name) out.set(name, { value: part.subarray(headEnd + 4), filename, type });
    }
    pos = next;
  }
  return out;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const st = () => storageOf(ctx);

  const who = (req: Request, res: Reply): { user: User; org: string | null } | undefined => {
    const user = ctx.auth.require(req, res);
    if (!user) return undefined;
    return { user, org: ctx.auth.org(req, user) ?? null };
  };

  const pendingFile = (b: any, user: User, org: string | null): StoredFile | string => {
    if (typeof b?.fileName !== "string" || !b.fileName) return "fileName should not be empty";
    if (typeof b?.size !== "number" || b.size < 0) return "size must be a number";
    const limit = uploadLimit(ctx);
    if (b.size > limit) return `File is larger than the ${limit} byte upload limit`;
    if (typeof b?.sha256 !== "string" || !/^[0-9a-f]{64}$/.test(b.sha256)) return "sha256 must be a SHA-256 hex digest";
    const id = newId();
    return {
      id,
      originalName: b.fileName,
      mimeType: typeof b.mimeType === "string" && b.mimeType ? b.mimeType : "application/octet-stream",
      size: b.size,
      sha256: b.sha256,
      category: typeof b.category === "string" ? b.category : "attachment",
      resourceType: b.resourceType ?? null,
      resourceId: b.resourceId ?? null,
      folderId: b.folderId ?? null,
      driveId: b.driveId ?? null,
      organisationId: org,
      uploadedBy: user.id,
      key: "obj-" + id,
      status: "pending",
      createdAt: now(),
      updatedAt: now(),
      version: 1,
      metadata: {},
      trashedAt: null,
    };
  };

  const finish = (res: Reply, f: StoredFile, bytes: Buffer | undefined, claimed: string) => {
    if (!bytes) return res.error(400, "The upload has not reached storage", "UPLOAD_MISSING");
    if (bytes.length !== f.size) return res.error(400, `Uploaded size ${bytes.length} does not match ${f.size}`, "SIZE_MISMATCH");
    if (sha256(bytes) !== claimed) return res.error(400, "Checksum mismatch", "CHECKSUM_MISMATCH");
    f.status = "ready";
    // Every upload is scanned; a test control picks the next result.
    const next = ctx.store.ext.get("files-next-scan") as ScanResult | undefined;
    ctx.store.ext.delete("files-next-scan");
    f.scan = { result: next ?? "clean", readyAt: Date.now() + SCAN_MS };
    st().objects.set(f.key, bytes);
    describeContent(f, bytes);
    res.json(view(f));
  };

  r.post("/files/presign-upload", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const f = pendingFile(req.body, w.user, w.org);
    if (typeof f === "string") return res.error(400, [f], "VALIDATION");
    tables(ctx).files.set(f.id, f);
    res.json({ id: f.id, uploadUrl: st().sign("put", f.key), uploadHeaders: { "x-upload-id": f.id } });
  });

  r.post("/files/:id/complete", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const f = tables(ctx).files.get(req.params.id);
    if (!f || f.uploadedBy !== w.user.id) return res.error(404, "File not found", "NOT_FOUND");
    finish(res, f, st().objects.get(f.key), String(req.body?.sha256 ?? ""));
  });

  r.post("/files/multipart/init", (req, res) => {
    if (!st().config.multipart) return res.error(404, "Cannot POST /files/multipart/init", "NOT_FOUND");
    const w = who(req, res);
    if (!w) return;
    const f = pendingFile(req.body, w.user, w.org);
    if (typeof f === "string") return res.error(400, [f], "VALIDATION");
    const partSize = st().config.partSize;
    const s: Session = { id: newId(), file: f, partCount: Math.max(1, Math.ceil(f.size / partSize)), partSize, parts: new Map() };
    tables(ctx).sessions.set(s.id, s);
    res.json({ sessionId: s.id, partCount: s.partCount, partSize });
  });

  const session = (req: Request, res: Reply): Session | undefined => {
    if (!st().config.multipart) {
      res.error(404, `Cannot ${req.method} ${req.path}`, "NOT_FOUND");
      return undefined;
    }
    const w = who(req, res);
    if (!w) return undefined;
    const s = tables(ctx).sessions.get(req.params.sid);
    if (!s || s.file.uploadedBy !== w.user.id) {
      res.error(404, "Upload session not found", "NOT_FOUND");
      return undefined;
    }
    return s;
  };

  r.post("/files/multipart/:sid/sign-parts", (req, res) => {
    const s = session(req, res);
    if (!s) return;
    const nums = req.body?.partNumbers;
    if (!Array.isArray(nums) || nums.length > 100) return res.error(400, ["partNumbers must contain at most 100 elements"], "VALIDATION");
    const out: Record<string, string> = {};
    for (const n of nums) {
      if (!Number.isInteger(n) || n < 1 || n > s.partCount) return res.error(400, `Invalid part number ${n}`, "VALIDATION");
      out[String(n)] = st().sign("put", `part-${s.id}-${n}`);
    }
    res.json(out);
  });

  r.put("/files/multipart/:sid/parts", (req, res) => {
    const s = session(req, res);
    if (!s) return;
    for (const p of Array.isArray(req.body?.parts) ? req.body.parts : []) {
      const bytes = st().objects.get(`part-${s.id}-${p?.partNumber}`);
      const etag = bytes ? '"' + createHash("md5").update(bytes).digest("hex") + '"' : null;
      if (!bytes || etag !== p.etag || bytes.length !== p.size) return res.error(400, `Part ${p?.partNumber} does not match storage`, "PART_MISMATCH");
      s.parts.set(p.partNumber, { etag: p.etag, size: p.size });
    }
    res.empty(204);
  });

  r.post("/files/multipart/:sid/complete", (req, res) => {
    const s = session(req, res);
    if (!s) return;
    const chunks: Buffer[] = [];
    for (let n = 1; n <= s.partCount; n++) {
      if (!s.parts.has(n)) return res.error(400, `Part ${n} was not recorded`, "PART_MISSING");
      chunks.push(st().objects.get(`part-${s.id}-${n}`)!);
    }
    for (let n = 1; n <= s.partCount; n++) st().objects.delete(`part-${s.id}-${n}`);
    tables(ctx).sessions.delete(s.id);
    tables(ctx).files.set(s.file.id, s.file);
    finish(res, s.file, Buffer.concat(chunks), s.file.sha256);
  });

  r.post("/files/multipart/:sid/abort", (req, res) => {
    const s = session(req, res);
    if (!s) return;
    for (let n = 1; n <= s.partCount; n++) st().objects.delete(`part-${s.id}-${n}`);
    tables(ctx).sessions.delete(s.id);
    res.empty(204);
  });

  r.post("/files/upload", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const form = parseForm(req.raw, String(req.headers["content-type"] ?? ""));
    const file = form.get("file");
    if (!file?.filename) return res.error(400, ["file should not be empty"], "VALIDATION");
    const text = (k: string) => form.get(k)?.value.toString("utf8") || null;
    const made = pendingFile(
      {
        fileName: file.filename,
        mimeType: file.type,
        size: file.value.length,
        sha256: sha256(file.value),
        resourceType: text("resourceType"),
        resourceId: text("resourceId"),
        folderId: text("folderId"),
        driveId: text("driveId"),
      },
      w.user,
      w.org,
    );
    if (typeof made === "string") return res.error(400, [made], "VALIDATION");
    const f = made;
    tables(ctx).files.set(f.id, f);
    finish(res, f, Buffer.from(file.value), f.sha256);
  });

  const readable = (req: Request, res: Reply): StoredFile | undefined => {
    const w = who(req, res);
    if (!w) return undefined;
    const f = tables(ctx).files.get(req.params.id);
    const allowed = f && f.status === "ready" && (f.uploadedBy === w.user.id || (f.organisationId && membershipOf(ctx.store, f.organisationId, w.user.id)));
    if (!allowed) {
      res.error(404, "File not found", "NOT_FOUND");
      return undefined;
    }
    return f;
  };

  r.get("/files/:id", (req, res) => {
    const f = readable(req, res);
    if (!f) return;
    const url = st().sign("get", f.key) + "&name=" + encodeURIComponent(f.originalName);
    const scan = scanOutcome(f);
    res.json({ ...view(f), status: scan.status, metadata: { ...f.metadata, scan: { status: scan.scan } }, downloadUrl: url });
  });

  r.get("/files/:id/download", (req, res) => {
    const f = readable(req, res);
    if (!f) return;
    res.header("Content-Disposition", `attachment; filename*=UTF-8''${encodeURIComponent(f.originalName)}`);
    res.send(st().objects.get(f.key)!, f.mimeType);
  });

  // {userId?, name, content (text) or contentBase64, repeat?, mimeType?, organisationId?, folderId?, driveId?}:
  // a stored file made by a test.
  r.post("/__control/files", (req, res) => {
    const b = req.body ?? {};
    const once =
      typeof b.contentBase64 === "string" ? Buffer.from(b.contentBase64, "base64") : Buffer.from(typeof b.content === "string" ? b.content : "", "utf8");
    // `repeat` makes large files without sending them whole.
    const bytes = typeof b.repeat === "number" && b.repeat > 1 ? Buffer.concat(Array(b.repeat).fill(once)) : once;
    const id = newId();
    const f: StoredFile = {
      id,
      originalName: String(b.name ?? "file.txt"),
      mimeType: String(b.mimeType ?? "text/plain"),
      size: bytes.length,
      sha256: sha256(bytes),
      category: "attachment",
      resourceType: typeof b.resourceType === "string" ? b.resourceType : null,
      resourceId: typeof b.resourceId === "string" ? b.resourceId : null,
      folderId: typeof b.folderId === "string" ? b.folderId : null,
      driveId: typeof b.driveId === "string" ? b.driveId : null,
      organisationId: typeof b.organisationId === "string" ? b.organisationId : null,
      uploadedBy: String(b.userId ?? ""),
      key: "obj-" + id,
      status: b.status === "pending" ? "pending" : "ready",
      createdAt: now(),
      updatedAt: now(),
      version: 1,
      metadata: {},
      trashedAt: null,
    };
    tables(ctx).files.set(id, f);
    st().objects.set(f.key, bytes);
    describeContent(f, bytes);
    res.json(view(f));
  });

  // {result}: the scan result of the next upload ("clean", "infected", "quarantined", "failed" or "never" finishing).
  r.post("/__control/files/scan", (req, res) => {
    const result = req.body?.result;
    if (!["clean", "infected", "quarantined", "failed", "never"].includes(result)) return res.error(400, ["result must be a scan result"], "VALIDATION");
    ctx.store.ext.set("files-next-scan", result);
    res.json({ result });
  });

  r.get("/__control/files", (_req, res) => res.json([...tables(ctx).files.values()].map((f) => ({ ...view(f), sha256: f.sha256 }))));
}
