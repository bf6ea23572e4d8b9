// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";

// The host side of the capture commands: each command waits until the test answers it, so
// starts and stops can be interleaved exactly.
const host = vi.hoisted(() => {
  const log: Array<{ cmd: string; args: any }> = [];
  const pending: Array<{ cmd: string; resolve: (v: unknown) => void; reject: (e: unknown) => void }> = [];
  const auto: Record<string, unknown> = { "stop-camera": null, "stop-microphone": null };
  async function invoke(cmd: string, args?: unknown) {
    log.push({ cmd, args });
    if (cmd in auto) return auto[cmd];
    return new Promise((resolve, reject) => pending.push({ cmd, resolve, reject }));
  }
  function answer(cmd: string, value: unknown = null) {
    const i = pending.findIndex((p) => p.cmd === cmd);
    if (i < 0) throw new Error("no pending " + cmd);
    pending.splice(i, 1)[0].resolve(value);
  }
  function fail(cmd: string, err: unknown) {
    const i = pending.findIndex((p) => p.cmd === cmd);
    pending.splice(i, 1)[0].reject(err);
  }
  return { log, pending, answer, fail, auto, invoke };
});

vi.mock("@/native/ipc", () => ({ invoke: host.invoke, listen: async () => () => {}, isNativeHost: () => true }));
vi.mock("./app-core", () => ({ wordError: (e: unknown, f: string) => (typeof e === "string" && e ? e : f) }));

import { CameraClient } from "./camera";
import { appendSamples, decodeChunk, MicrophoneClient } from "./microphone";
import { chooseSelection } from "./devices";

const tick = () => new Promise((r) => setTimeout(r, 0));
const cmds = () => host.log.map((l) => (l.args === undefined ? l.cmd : `${l.cmd} ${JSON.stringify(l.args)}`));

beforeEach(() => {
  host.log.length = 0;
  host.pending.length = 0;
  // jsdom has no canvas capture: give the surface a stream with one live track.
  HTMLCanvasElement.prototype.captureStream = function () {
    const track = { readyState: "live", stop() {} };
    return { getVideoTracks: () => [track], getTracks: () => [track] } as unknown as MediaStream;
  };
});

describe("camera client", () => {
  it("a start overtaken by one stop sends the stop again after the late answer", async () => {
    const cam = new CameraClient();
    const started = cam.start(0);
    await tick();
    cam.stop();
    host.answer("start-camera");
    await started;
    await tick();
    expect(cmds()).toEqual(["stop-camera", 'start-camera {"index":0}', "stop-camera", "stop-camera"]);
    expect(cam.snapshot().running).toBe(false);
  });

  it("selecting camera 1 then at once camera 2 leaves only camera 2 running", async () => {
    const cam = new CameraClient();
    const first = cam.start(1);
    const second = cam.start(2);
    await tick();
    expect(cmds().filter((c) => c.startsWith("start-camera"))).toEqual(['start-camera {"index":2}']);
    host.answer("start-camera");
    await Promise.all([first, second]);
    expect(cam.snapshot().running).toBe(true);
  });

  it("an overtaken start does not send a stop when two operations came in between", async () => {
    const cam = new CameraClient();
    const first = cam.start(1);
    await tick();
    const second = cam.start(2);
    await tick();
    host.answer("start-camera"); // the late answer of camera 1
    await first;
    const afterFirst = cmds().length;
    host.answer("start-camera");
    await second;
    expect(cmds().slice(afterFirst)).toEqual([]);
    expect(cam.snapshot().running).toBe(true);
  });

  it("a failed start shows the worded error and is not running", async () => {
    const cam = new CameraClient();
    const s = cam.start(0);
    await tick();
    host.fail("start-camera", "");
    await s;
    expect(cam.snapshot()).toMatchObject({ running: false, error: "Couldn't start the camera." });
  });

  it("stops 300 ms after the last subscriber leaves unless someone subscribes again", async () => {
    vi.useFakeTimers();
    try {
      host.auto["list-cameras"] = [{ id: "0", name: "Cam", isDefault: false }];
      const cam = new CameraClient();
      const stop = vi.spyOn(cam, "stop");
      const un1 = cam.subscribe(() => {});
      un1();
      vi.advanceTimersByTime(200);
      const un2 = cam.subscribe(() => {});
      vi.advanceTimersByTime(200);
      expect(stop).not.toHaveBeenCalled();
      un2();
      vi.advanceTimersByTime(300);
      expect(stop).toHaveBeenCalledTimes(1);
    } finally {
      delete host.auto["list-cameras"];
      vi.useRealTimers();
    }
  });

  it("lists devices once when asked twice at the same time", async () => {
    const cam = new CameraClient();
    const a = cam.listDevices();
    const b = cam.listDevices();
    host.answer("list-cameras", [{ id: "0", name: "Cam", isDefault: false }]);
    expect(await a).toBe(await b);
    expect(cmds()).toEqual(["list-cameras"]);
    expect(cam.snapshot().selectedIndex).toBe(0);
  });
});

describe("device selection after a new listing", () => {
  const d = (id: string, name: string, isDefault = false) => ({ id, name, isDefault });
  it.each([
    { name: "same name moved to another index", prev: [d("0", "A"), d("1", "B")], sel: 1, next: [d("0", "B"), d("1", "A")], mic: false, out: 0 },
    { name: "same id still listed", prev: [d("0", "A")], sel: 0, next: [d("0", "C")], mic: false, out: 0 },
    { name: "gone: first device", prev: [d("3", "A")], sel: 3, next: [d("0", "B"), d("1", "C")], mic: false, out: 0 },
    { name: "gone: default microphone", prev: [], sel: 5, next: [d("0", "B"), d("1", "C", true)], mic: true, out: 1 },
    { name: "non-numeric id counts as 0", prev: [], sel: null, next: [d("usb-cam", "B")], mic: false, out: 0 },
    { name: "empty list keeps the selection", prev: [d("2", "A")], sel: 2, next: [], mic: false, out: 2 },
  ])("$name", ({ prev, sel, next, mic, out }) => {
    expect(chooseSelection(prev, sel, next, mic)).toBe(out);
  });
});

describe("microphone client", () => {
  it("a start overtaken by one stop clears running and sends the stop", async () => {
    const mic = new MicrophoneClient();
    const s = mic.start(0);
    mic.stop();
    host.answer("start-microphone", { sample_rate: 48000, channels: 1 });
    await s;
    expect(mic.isRunning).toBe(false);
    expect(cmds()).toEqual(['start-microphone {"index":0}', "stop-microphone", "stop-microphone"]);
  });

  it("a failed start shows the host's error", async () => {
    const mic = new MicrophoneClient();
    const s = mic.start(0);
    host.fail("start-microphone", "Microphone failed to start");
    await s;
    expect(mic.isRunning).toBe(false);
    expect(mic.snapshot().error).toBe("Microphone failed to start");
  });
});

describe("microphone sample queue", () => {
  const f = (n: number, v = 1) => new Float32Array(n).fill(v);
  it.each([
    { queued: 0, fresh: 2048, max: 6144, out: 2048, firstIsNew: true },
    { queued: 6000, fresh: 2048, max: 6144, out: 6144, firstIsNew: false },
    { queued: 6144, fresh: 8192, max: 6144, out: 8192, firstIsNew: true },
  ])("$queued queued + $fresh new (max $max) keeps $out", ({ queued, fresh, max, out, firstIsNew }) => {
    const q = appendSamples(f(queued, 0), f(fresh, 1), max);
    expect(q.length).toBe(out);
    expect(q[0] === 1).toBe(firstIsNew);
    expect(q[q.length - 1]).toBe(1);
  });

  it("decodes Base64 little-endian floats", () => {
    const bytes = new Uint8Array(new Float32Array([0.5, -1, 0.25]).buffer);
    const b64 = btoa(String.fromCharCode(...bytes));
    expect([...decodeChunk(b64)]).toEqual([0.5, -1, 0.25]);
  });
});
