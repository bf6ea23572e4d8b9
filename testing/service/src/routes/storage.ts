// Object storage of the double: signed URLs for uploads (whole objects and multipart parts) and
// downloads. A signature is a random token bound to one object or part; answers carry an ETag.
import { createHash, randomBytes } from "node:crypto";
import type { Ctx } from "../context.ts";

export interface StorageConfig {
  /** Part size handed out by multipart init. */
  partSize: number;
  /** When false, the multipart endpoints answer 404 (a service without them). */
  multipart: boolean;
  /** When true, part uploads answer without an ETag header. */
  omitEtag: boolean;
}

export interface Storage {
  config: StorageConfig;
  objects: Map<string, Buffer>;
  /** Signed token → what it may do. */
  grants: Map<string, { kind: "put" | "get"; key: string }>;
  sign(kind: "put" | "get", key: string): string;
  put(key: string, bytes: Buffer): string;
}

const DEFAULTS: StorageConfig = { partSize: 16 * 1024 * 1024, multipart: true, omitEtag: false };

export function storageOf(ctx: Ctx): Storage {
  let s = ctx.store.ext.get("storage") as Storage | undefined;
  if (!s) {
    const objects = new Map<string, Buffer>();
    const grants = new Map<string, { kind: "put" | "get"; key: string }>();
    s = {
      config: { ...DEFAULTS },
      objects,
      grants,
      sign(kind, key) {
        const token = randomBytes(16).toString("hex");
        grants.set(token, { kind, key });
        return `${ctx.origin()}/__storage/${encodeURIComponent(key)}?sig=${token}`;
      },
      put(key, bytes) {
        objects.set(key, bytes);
        return '"' + createHash("md5").update(bytes).digest("hex") + '"';
      },
    };
    ctx.store.ext.set("storage", s);
  }
  return s;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const grantFor = (kind: "put" | "get", key: string, sig: string | null) => {
    const g = sig ? storageOf(ctx).grants.get(sig) : undefined;
    return g && g.kind === kind && g.key === key;
  };

  r.put("/__storage/:key", (req, res) => {
    const st = storageOf(ctx);
    if (!grantFor("put", req.params.key, req.query.get("sig"))) return res.error(403, "SignatureDoesNotMatch", "FORBIDDEN");
    const etag = st.put(req.params.key, req.raw);
    if (!(st.config.omitEtag && req.params.key.startsWith("part-"))) res.header("ETag", etag);
    res.empty(200);
  });

  r.get("/__storage/:key", (req, res) => {
    const st = storageOf(ctx);
    if (!grantFor("get", req.params.key, req.query.get("sig"))) return res.error(403, "SignatureDoesNotMatch", "FORBIDDEN");
    const bytes = st.objects.get(req.params.key);
    if (!bytes) return res.error(404, "NoSuchKey", "NOT_FOUND");
    const name = req.query.get("name");
    if (name) res.header("Content-Disposition", `attachment; filename*=UTF-8''${encodeURIComponent(name)}`);
    res.send(bytes, "application/octet-stream");
  });

  // {partSize?, multipart?, omitEtag?}: shape the storage for a test.
  r.post("/__control/storage", (req, res) => {
    const st = storageOf(ctx);
    const b = req.body ?? {};
    if (typeof b.partSize === "number" && b.partSize > 0) st.config.partSize = b.partSize;
    if (typeof b.multipart === "boolean") st.config.multipart = b.multipart;
    if (typeof b.omitEtag === "boolean") st.config.omitEtag = b.omitEtag;
    res.json(st.config);
  });
}
