import { afterEach, describe, expect, it, vi } from "vitest";
import { storageTransfer } from "./upload-transfer";

// A scripted XMLHttpRequest: each test says how the transfer ends.
class FakeXhr {
  static last: FakeXhr;
  static script: (x: FakeXhr) => void = () => {};
  upload: { onprogress?: (e: { lengthComputable: boolean; loaded: number; total: number }) => void } = {};
  onload?: () => void;
  onerror?: () => void;
  onabort?: () => void;
  status = 0;
  responseText = "";
  headers = "";
  sent: unknown;
  requestHeaders: Record<string, string> = {};
  open() {}
  setRequestHeader(k: string, v: string) {
    this.requestHeaders[k] = v;
  }
  getAllResponseHeaders() {
    return this.headers;
  }
  send(body: unknown) {
    this.sent = body;
    FakeXhr.last = this;
    FakeXhr.script(this);
  }
  abort() {
    this.onabort?.();
  }
}

afterEach(() => vi.unstubAllGlobals());

describe("storage transfer", () => {
  it("reports rounded progress and answers status and lower-cased headers", async () => {
    vi.stubGlobal("XMLHttpRequest", FakeXhr);
    FakeXhr.script = (x) => {
      x.upload.onprogress?.({ lengthComputable: true, loaded: 1, total: 3 });
      x.upload.onprogress?.({ lengthComputable: false, loaded: 2, total: 0 });
      x.status = 200;
      x.headers = 'ETag: "abc"\r\nContent-Length: 0\r\n';
      x.onload?.();
    };
    const seen: number[] = [];
    const res = await storageTransfer("http://s/p", new Blob(["xyz"]), { "Content-Type": "text/plain" }, (p) => seen.push(p));
    expect(seen).toEqual([33]);
    expect(res).toMatchObject({ ok: true, status: 200, headers: { etag: '"abc"', "content-length": "0" } });
    expect(FakeXhr.last.requestHeaders).toEqual({ "Content-Type": "text/plain" });
  });

  it.each([
    { name: "network error", script: (x: FakeXhr) => x.onerror?.(), raw: "Upload failed — check your connection and try again." },
    { name: "cancel during the transfer", script: () => ctl.abort(), raw: "Upload cancelled" },
  ])("fails with status 0 on $name", async ({ script, raw }) => {
    vi.stubGlobal("XMLHttpRequest", FakeXhr);
    ctl = new AbortController();
    FakeXhr.script = script;
    await expect(storageTransfer("http://s/p", new Blob(["x"]), {}, undefined, ctl.signal)).rejects.toMatchObject({ status: 0, rawMessage: raw });
  });

  it("fails at once without sending when already cancelled", async () => {
    const ctor = vi.fn();
    vi.stubGlobal("XMLHttpRequest", ctor);
    const c = new AbortController();
    c.abort();
    await expect(storageTransfer("http://s/p", new Blob(["x"]), {}, undefined, c.signal)).rejects.toMatchObject({ rawMessage: "Upload cancelled" });
    expect(ctor).not.toHaveBeenCalled();
  });
});

let ctl = new AbortController();
