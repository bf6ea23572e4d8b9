import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "@/api/errors";

// The service and storage as the upload sees them: scripted answers per path, every call logged.
const h = vi.hoisted(() => ({
  calls: [] as Array<{ path: string; method?: string; body?: any }>,
  routes: {} as Record<string, (body: any) => any>,
  puts: [] as Array<{ url: string; size: number; headers: Record<string, string> }>,
  put: (() => ({ ok: true, status: 200, headers: { etag: '"e"' }, text: "" })) as (url: string, n: number) => any,
  progress: [] as number[],
  forms: 0,
  formBodies: [] as FormData[],
}));

vi.mock("./app-core", async () => {
  const { ApiError } = await import("@/api/errors");
  return {
    apiRequest: async (path: string, opts: { method?: string; body?: any } = {}) => {
      h.calls.push({ path, method: opts.method, body: opts.body });
      const key = Object.keys(h.routes).find((k) => new RegExp("^" + k + "$").test(path));
      if (!key) throw new ApiError(404, "Not Found");
      return h.routes[key](opts.body);
    },
    apiBaseUrl: () => "http://api.test",
    authHeaders: async () => ({ Authorization: "Bearer t" }),
    isApiError: (e: unknown) => e instanceof ApiError,
    makeApiError: (s: number, t: string) => new ApiError(s, t),
    serverErrorText: (_s: number, b: string) => ({ text: b }),
  };
});
vi.mock("./upload-sha256", () => ({ sha256OfBlob: async () => "ab".repeat(32) }));
vi.mock("./upload-transfer", () => ({
  storageTransfer: async (url: string, body: { size: number }, headers: Record<string, string>, onProgress?: (p: number) => void, signal?: AbortSignal) => {
    if (signal?.aborted) throw new ApiError(0, "Upload cancelled");
    h.puts.push({ url, size: body.size, headers });
    onProgress?.(50);
    onProgress?.(100);
    return h.put(url, h.puts.length);
  },
}));

import { MULTIPART_THRESHOLD, uploadFile } from "./upload";

// A file stand-in: only size, name, type and slice matter to the protocol.
function fakeFile(size: number, type = "video/mp4"): File {
  const f = { name: "clip.mp4", type, size, slice: (a: number, b: number) => ({ size: b - a }) };
  return f as unknown as File;
}

const record = { id: "f1", originalName: "clip.mp4", mimeType: "video/mp4", size: 1 };

function multipartService(partCount: number, partSize: number) {
  h.routes["/files/multipart/init"] = () => ({ sessionId: "s1", partCount, partSize });
  h.routes["/files/multipart/s1/sign-parts"] = (b) => Object.fromEntries(b.partNumbers.map((n: number) => [String(n), "http://storage.test/p" + n]));
  h.routes["/files/multipart/s1/parts"] = () => undefined;
  h.routes["/files/multipart/s1/complete"] = () => record;
  h.routes["/files/multipart/s1/abort"] = () => undefined;
}

function presignService() {
  h.routes["/files/presign-upload"] = () => ({ id: "p1", uploadUrl: "http://storage.test/whole", uploadHeaders: { "x-amz-meta": "m" } });
  h.routes["/files/p1/complete"] = () => record;
}

const paths = () => h.calls.map((c) => c.path);

beforeEach(() => {
  h.calls = [];
  h.routes = {};
  h.puts = [];
  h.progress = [];
  h.put = () => ({ ok: true, status: 200, headers: { etag: '"e"' }, text: "" });
  h.forms = 0;
  h.formBodies = [];
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    h.forms++;
    h.formBodies.push(init.body as FormData);
    h.calls.push({ path: url.replace("http://api.test", "") + " (form)" });
    return new Response(JSON.stringify({ ...record, id: "form" }), { status: 200 });
  });
});

describe("protocol choice by size", () => {
  it.each([
    { size: MULTIPART_THRESHOLD, first: "/files/multipart/init" },
    { size: MULTIPART_THRESHOLD - 1, first: "/files/presign-upload" },
  ])("a file of $size bytes starts with $first", async ({ size, first }) => {
    multipartService(1, size);
    presignService();
    await uploadFile(fakeFile(size));
    expect(paths()[0]).toBe(first);
  });
});

describe("multipart", () => {
  it("signs and records in batches of 100", async () => {
    const partSize = 1000;
    multipartService(250, partSize);
    const out = await uploadFile(fakeFile(MULTIPART_THRESHOLD));
    expect(out).toEqual(record);
    const signs = h.calls.filter((c) => c.path.endsWith("/sign-parts")).map((c) => c.body.partNumbers.length);
    expect(signs).toEqual([100, 100, 50]);
    const recorded = h.calls.filter((c) => c.path.endsWith("/parts")).flatMap((c) => c.body.parts);
    expect(recorded).toHaveLength(250);
    expect(recorded[0]).toEqual({ partNumber: 1, etag: '"e"', size: partSize });
    expect(h.calls.find((c) => c.path === "/files/multipart/init")!.body).toMatchObject({
      fileName: "clip.mp4",
      mimeType: "video/mp4",
      category: "attachment",
      sha256: "ab".repeat(32),
    });
  });

  it("records the last part's true length", async () => {
    multipartService(2, 40_000_000);
    await uploadFile(fakeFile(MULTIPART_THRESHOLD));
    const parts = h.calls.find((c) => c.path.endsWith("/parts"))!.body.parts;
    expect(parts.map((p: any) => p.size)).toEqual([40_000_000, MULTIPART_THRESHOLD - 40_000_000]);
    expect(h.puts.map((p) => p.size)).toEqual([40_000_000, MULTIPART_THRESHOLD - 40_000_000]);
  });

  it("never reports 100 and reports the parts' progress against the whole file", async () => {
    multipartService(2, MULTIPART_THRESHOLD / 2);
    const seen: number[] = [];
    await uploadFile(fakeFile(MULTIPART_THRESHOLD), undefined, undefined, (p) => seen.push(p));
    expect(Math.max(...seen)).toBe(99);
    expect(seen).toEqual([25, 50, 50, 75, 99, 99]);
  });

  it("sends an empty type as application/octet-stream", async () => {
    multipartService(1, MULTIPART_THRESHOLD);
    await uploadFile(fakeFile(MULTIPART_THRESHOLD, ""));
    expect(h.calls[0].body.mimeType).toBe("application/octet-stream");
    expect(h.puts[0].headers["Content-Type"]).toBe("application/octet-stream");
  });

  it.each([
    {
      name: "missing ETag: aborts, then goes on with the presigned transfer",
      put: () => ({ ok: true, status: 200, headers: {}, text: "" }),
      expectPaths: ["/files/multipart/s1/abort", "/files/presign-upload"],
      fails: false,
    },
    {
      name: "storage refusal of a part: aborts and reports the part",
      put: () => ({ ok: false, status: 403, headers: {}, text: "" }),
      expectPaths: ["/files/multipart/s1/abort"],
      fails: "Couldn't upload part 1 of 2 — please try again.",
    },
  ])("$name", async ({ put, expectPaths, fails }) => {
    multipartService(2, MULTIPART_THRESHOLD / 2);
    h.routes["/files/presign-upload"] = () => ({ id: "p1", uploadUrl: "http://storage.test/whole" });
    h.routes["/files/p1/complete"] = () => record;
    h.put = (_u, n) => (n === 1 ? put() : { ok: true, status: 200, headers: { etag: "x" }, text: "" });
    const run = uploadFile(fakeFile(MULTIPART_THRESHOLD));
    if (fails) await expect(run).rejects.toMatchObject({ status: 403, rawMessage: fails });
    else await expect(run).resolves.toEqual(record);
    for (const p of expectPaths) expect(paths()).toContain(p);
    expect(paths()).not.toContain("/files/multipart/s1/complete");
  });

  it("goes on with presign when the service has no multipart endpoints", async () => {
    presignService();
    expect(await uploadFile(fakeFile(MULTIPART_THRESHOLD))).toEqual(record);
    expect(paths()).toEqual(["/files/multipart/init", "/files/presign-upload", "/files/p1/complete"]);
  });

  it("does not fall back after a cancellation", async () => {
    multipartService(2, MULTIPART_THRESHOLD / 2);
    presignService();
    const ctl = new AbortController();
    ctl.abort();
    await expect(uploadFile(fakeFile(MULTIPART_THRESHOLD), undefined, undefined, undefined, ctl.signal)).rejects.toMatchObject({
      rawMessage: "Upload cancelled",
    });
    expect(paths()).toContain("/files/multipart/s1/abort");
    expect(paths()).not.toContain("/files/presign-upload");
    expect(h.forms).toBe(0);
  });
});

describe("presigned transfer", () => {
  it("puts the whole file with the type and the signed headers, then completes with the digest", async () => {
    presignService();
    const seen: number[] = [];
    expect(await uploadFile(fakeFile(10, "text/plain"), { resourceType: "channel", resourceId: "c1" }, undefined, (p) => seen.push(p))).toEqual(record);
    expect(h.puts[0]).toEqual({ url: "http://storage.test/whole", size: 10, headers: { "Content-Type": "text/plain", "x-amz-meta": "m" } });
    expect(h.calls.at(-1)).toMatchObject({ path: "/files/p1/complete", body: { sha256: "ab".repeat(32) } });
    expect(seen).toEqual([50, 100]);
  });

  it.each([
    { name: "presign answers 404", setup: () => {}, forms: 1 },
    { name: "storage refuses the transfer", setup: () => (presignService(), (h.put = () => ({ ok: false, status: 500, headers: {}, text: "" }))), forms: 1 },
    { name: "completion fails", setup: () => (presignService(), delete h.routes["/files/p1/complete"]), forms: 1 },
  ])("falls back to the form upload once when $name", async ({ setup, forms }) => {
    setup();
    const file = new File(["0123456789"], "notes.txt", { type: "text/plain" });
    expect(await uploadFile(file, { resourceType: "channel", resourceId: "c1", metadata: { a: 1 } })).toMatchObject({ id: "form" });
    expect(h.forms).toBe(forms);
    const form = h.formBodies[0];
    expect([...form.keys()]).toEqual(["file", "resourceType", "resourceId", "metadata"]);
    expect(form.get("metadata")).toBe('{"a":1}');
  });

  it("re-throws a presign failure other than 404", async () => {
    h.routes["/files/presign-upload"] = () => {
      throw new ApiError(403, "Forbidden");
    };
    await expect(uploadFile(fakeFile(10))).rejects.toMatchObject({ status: 403 });
    expect(h.forms).toBe(0);
  });
});
