import { afterEach, describe, expect, it, vi } from "vitest";
import { chunkText, littleEndianBytes, pickResample, toPcm16 } from "./pcm";
import { LineBuffer, RetryWindow, type TranscriptLine } from "./transcription-rules";
import { LiveTranscription, speechUrl, transcriptionAllowed } from "./transcription";

afterEach(() => vi.useRealTimers());

describe("PCM", () => {
  it.each([
    [48000, 4096, 1365],
    [44100, 4096, 1486],
    [16000, 4096, 4096],
    [48000, 2, 0],
  ])("%i Hz, %i frames → %i samples", (rate, frames, out) => expect(pickResample(new Float32Array(frames), rate)).toHaveLength(out));

  it("picks samples without filtering", () => {
    const input = Float32Array.from({ length: 9 }, (_, i) => i / 10);
    expect(Array.from(pickResample(input, 48000))).toEqual([0, 0.3, 0.6].map(Math.fround));
  });

  it.each([
    [-1, -32768],
    [1, 32767],
    [-2, -32768],
    [2, 32767],
    [0, 0],
    [0.5, 16383],
    [-0.5, -16384],
  ])("%f → %i", (x, v) => expect(toPcm16(Float32Array.of(x))[0]).toBe(v));

  it("writes little-endian bytes and Base64", () => {
    expect(Array.from(littleEndianBytes(Int16Array.of(1, -2)))).toEqual([1, 0, 0xfe, 0xff]);
    expect(chunkText(Float32Array.of(1, 1, 1), 48000)).toBe(btoa(String.fromCharCode(0xff, 0x7f)));
  });
});

describe("retry window", () => {
  it("waits 3, 6 and 9 s, then gives up; a quiet minute starts the count again", () => {
    const w = new RetryWindow();
    expect([w.next(1000), w.next(5000), w.next(12000), w.next(22000)]).toEqual([3000, 6000, 9000, null]);
    expect(w.next(22000 + 60_001)).toBe(3000);
  });
});

describe("line buffer", () => {
  it("keeps failed lines in front of newer ones, at most 500, and posts one batch at a time", async () => {
    const posted: TranscriptLine[][] = [];
    let fail = true;
    let failures = 0;
    const b = new LineBuffer(
      async (lines) => {
        posted.push(lines);
        if (fail) throw new Error("down");
      },
      () => failures++,
    );
    for (let i = 0; i < 3; i++) {
      b.add({ text: `l${i}`, speaker: "A" });
      await b.flush();
    }
    expect(failures).toBe(3);
    expect(b.pending.map((l) => l.text)).toEqual(["l0", "l1", "l2"]);
    for (let i = 3; i < 600; i++) b.add({ text: `l${i}`, speaker: "A" });
    await b.flush();
    expect(b.pending).toHaveLength(500);
    expect(b.pending[0]!.text).toBe("l0");
    fail = false;
    b.add({ text: "late", speaker: "A" });
    const one = b.flush();
    const two = b.flush();
    expect(two).toBe(one);
    await one;
    expect(posted.at(-1)!.map((l) => l.text)).toEqual([...Array.from({ length: 500 }, (_, i) => `l${i}`), "late"]);
  });
});

describe("live transcription", () => {
  it("runs only when allowed by the organisation's policy", () => {
    expect([null, {}, { aiEnabled: true }].map(transcriptionAllowed)).toEqual([true, true, true]);
    expect([{ aiEnabled: false }, { externalProcessingAllowed: false }, { meetingTranscription: false }].map(transcriptionAllowed)).toEqual([
      false,
      false,
      false,
    ]);
  });

  it("puts the query keys in order", () => {
    expect(speechUrl("wss://speech.example/", "t1")).toBe(
      "wss://speech.example/v1/speech-to-text/realtime?model_id=scribe_v2_realtime&token=t1&audio_format=pcm_16000&commit_strategy=vad&include_timestamps=true",
    );
  });

  it("mints a token for every attempt, gives up after the fourth failure, and never logs the token", async () => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    let mints = 0;
    const urls: string[] = [];
    const t = new LiveTranscription({
      mintToken: async () => ({ token: `secret-${++mints}` }),
      postLines: async () => {},
      openSocket: (url) => {
        urls.push(url);
        throw new Error("refused by policy");
      },
      audioContext: () => {
        throw new Error("unused");
      },
      origin: () => "ws://speech",
      now: () => Date.now(),
    });
    const stream = { getAudioTracks: () => [{ enabled: true }] } as unknown as MediaStream;
    t.update({ meetingId: "m", stream, speaker: "Ada", enabled: true, policy: null });
    for (const ms of [0, 3000, 6000, 9000]) await vi.advanceTimersByTimeAsync(ms);
    expect(mints).toBe(4);
    expect(urls.map((u) => new URL(u).searchParams.get("token"))).toEqual(["secret-1", "secret-2", "secret-3", "secret-4"]);
    const lines = warn.mock.calls.map((c) => c.join(" "));
    expect(lines.at(-1)).toBe("[live-transcription] giving up after 3 reconnects (socket construction failed)");
    expect(lines.join("\n")).not.toContain("secret");
    warn.mockRestore();
    t.stop();
  });
});
