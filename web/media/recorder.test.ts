import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { chooseContainer, NO_CAPTURE, NO_VIDEO, recordingFile, ScreenRecorder, type RecorderDeps } from "./recorder";

class FakeTrack extends EventTarget {
  stopped = false;
  constructor(readonly kind: string) {
    super();
  }
  stop() {
    this.stopped = true;
  }
}
class FakeStream {
  constructor(private readonly tracks: FakeTrack[] = []) {}
  getTracks() {
    return this.tracks;
  }
  getVideoTracks() {
    return this.tracks.filter((t) => t.kind === "video");
  }
  getAudioTracks() {
    return this.tracks.filter((t) => t.kind === "audio");
  }
}
class FakeRecorder extends EventTarget {
  state = "inactive";
  ondataavailable: ((e: { data: Blob }) => void) | null = null;
  static slicesOnStop: Blob[] = [];
  start() {
    this.state = "recording";
  }
  stop() {
    this.state = "inactive";
    for (const b of FakeRecorder.slicesOnStop) this.ondataavailable?.({ data: b });
    queueMicrotask(() => this.dispatchEvent(new Event("stop")));
  }
}

beforeEach(() => vi.stubGlobal("MediaStream", FakeStream));
afterEach(() => vi.unstubAllGlobals());

function deps(over: Partial<RecorderDeps> = {}): RecorderDeps & { uploads: File[]; screen: FakeStream } {
  const screen = new FakeStream([new FakeTrack("video")]);
  const uploads: File[] = [];
  const ctx = {
    createMediaStreamDestination: () => ({ stream: new FakeStream([new FakeTrack("audio")]) }),
    createMediaStreamSource: () => ({ connect() {}, disconnect() {} }),
    createConstantSource: () => ({ offset: { value: 1 }, connect() {}, start() {} }),
    close: async () => {},
  };
  return {
    screen,
    uploads,
    displayCapture: async () => screen as unknown as MediaStream,
    nativeCapture: async () => null,
    audioContext: () => ctx as unknown as AudioContext,
    createRecorder: () => new FakeRecorder() as unknown as MediaRecorder,
    isTypeSupported: (t) => t === "video/mp4",
    upload: async (f) => {
      uploads.push(f);
      return { id: "f1" } as never;
    },
    native: false,
    now: () => new Date("2026-03-04T05:06:07.890Z"),
    ...over,
  };
}

describe("recording file", () => {
  it("takes the first supported container and names the file by the UTC time", () => {
    expect(chooseContainer((t) => t.startsWith("video/webm"))).toBe("video/webm;codecs=vp9,opus");
    expect(chooseContainer(() => false)).toBeUndefined();
    const now = new Date("2026-03-04T05:06:07.890Z");
    expect(recordingFile("video/mp4;codecs=avc1.42E01E,mp4a.40.2", now)).toEqual({ name: "meeting-recording-2026-03-04-05-06-07.mp4", type: "video/mp4" });
    expect(recordingFile(undefined, now)).toEqual({ name: "meeting-recording-2026-03-04-05-06-07.webm", type: "video/webm" });
  });
});

describe("screen recorder", () => {
  it("stopped twice uploads one file and stops the capture", async () => {
    FakeRecorder.slicesOnStop = [new Blob(["a"]), new Blob([]), new Blob(["b"])];
    const d = deps();
    const r = new ScreenRecorder("m1", {}, d);
    await r.start();
    expect(r.active).toBe(true);
    const [one, two] = await Promise.all([r.stop(), r.stop()]);
    expect(one).toEqual({ id: "f1" });
    expect(two).toBe(one);
    expect(d.uploads).toHaveLength(1);
    expect(d.uploads[0]!.name).toBe("meeting-recording-2026-03-04-05-06-07.mp4");
    expect(d.uploads[0]!.size).toBe(2);
    expect(d.screen.getVideoTracks()[0]!.stopped).toBe(true);
  });

  it("uploads nothing when no slice was recorded", async () => {
    FakeRecorder.slicesOnStop = [];
    const d = deps();
    const r = new ScreenRecorder("m1", {}, d);
    await r.start();
    expect(await r.stop()).toBeNull();
    expect(d.uploads).toHaveLength(0);
  });

  it("keeps the file when the upload fails, and uploads it on retry", async () => {
    FakeRecorder.slicesOnStop = [new Blob(["x"])];
    let fail = true;
    const d = deps();
    const r = new ScreenRecorder(
      "m1",
      {},
      { ...d, upload: async (f) => (fail ? Promise.reject(new Error("offline")) : (d.uploads.push(f), { id: "f2" } as never)) },
    );
    await r.start();
    await expect(r.stop()).rejects.toThrow("offline");
    expect(r.file?.name).toMatch(/^meeting-recording-.*\.mp4$/);
    fail = false;
    expect(await r.upload()).toEqual({ id: "f2" });
    expect(r.file).toBeNull();
  });

  it.each([
    ["no display capture outside the host", { displayCapture: undefined }, NO_CAPTURE],
    ["a capture without video", { displayCapture: async () => new FakeStream([new FakeTrack("audio")]) as unknown as MediaStream }, NO_CAPTURE],
    [
      "the host's capture without video",
      { displayCapture: undefined, native: true, nativeCapture: async () => ({ stream: new FakeStream([]) as unknown as MediaStream, stop() {} }) },
      NO_VIDEO,
    ],
  ])("fails to start: %s", async (_n, over, message) => {
    await expect(new ScreenRecorder("m1", {}, deps(over as Partial<RecorderDeps>)).start()).rejects.toThrow(message);
  });

  it("stops and reports when the captured screen ends", async () => {
    FakeRecorder.slicesOnStop = [];
    const d = deps();
    const ended = vi.fn();
    const r = new ScreenRecorder("m1", { onCaptureEnded: ended }, d);
    await r.start();
    d.screen.getVideoTracks()[0]!.dispatchEvent(new Event("ended"));
    await vi.waitFor(() => expect(ended).toHaveBeenCalledOnce());
    expect(r.active).toBe(false);
  });
});
