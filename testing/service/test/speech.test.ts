import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { WebSocket } from "ws";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { toneHz } from "../src/media/speech.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const tokenOf = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const scribe = async () => (await call("POST", "/ai/scribe-token", { token: tokenOf(IDS.users.member) })).json.token as string;
const query = (token: string) => `model_id=scribe_v2_realtime&token=${token}&audio_format=pcm_16000&commit_strategy=vad&include_timestamps=true`;

function open(q: string): Promise<{ ws: WebSocket; messages: any[]; closed: Promise<number> }> {
  const ws = new WebSocket(`${d.url.replace("http", "ws")}/v1/speech-to-text/realtime?${q}`);
  const messages: any[] = [];
  ws.on("message", (m) => messages.push(JSON.parse(String(m))));
  const closed = new Promise<number>((r) => ws.on("close", (code) => r(code)));
  return new Promise((resolve, reject) => {
    ws.on("open", () => resolve({ ws, messages, closed }));
    ws.on("error", reject);
  });
}

function tone(hz: number, ms: number, amp = 0.5, part = 0): string {
  const n = (16000 * ms) / 1000;
  const b = Buffer.alloc(n * 2);
  // Consecutive parts continue the wave, as a microphone's blocks do.
  for (let i = 0; i < n; i++) b.writeInt16LE(Math.round(Math.sin((2 * Math.PI * hz * (i + part * n)) / 16000) * amp * 32767), i * 2);
  return b.toString("base64");
}
const chunk = (b64: string) => JSON.stringify({ message_type: "input_audio_chunk", audio_base_64: b64, commit: false, sample_rate: 16000 });

describe("speech double", () => {
  it("refuses a wrong query order, a wrong value and a used or unknown token", async () => {
    const t = await scribe();
    const cases: Array<[string, string, RegExp]> = [
      ["order", `token=${t}&model_id=scribe_v2_realtime&audio_format=pcm_16000&commit_strategy=vad&include_timestamps=true`, /in order/],
      ["format", query(t).replace("pcm_16000", "pcm_44100"), /audio_format/],
      ["unknown token", query("nope"), /token/],
    ];
    for (const [name, q, why] of cases) {
      const s = await open(q);
      assert.equal(await s.closed, 4001, name);
      assert.match(s.messages[0].error, why, name);
    }
    const ok = await open(query(t));
    assert.equal(ok.messages.length ? ok.messages[0].message_type : "session_started", "session_started");
    ok.ws.close();
    const again = await open(query(t));
    assert.equal(await again.closed, 4001, "single use");
  });

  it("measures a tone, sends partials while it sounds and commits after silence", async () => {
    const s = await open(query(await scribe()));
    for (let i = 0; i < 6; i++) s.ws.send(chunk(tone(440, 256, 0.5, i)));
    for (let i = 0; i < 3; i++) s.ws.send(chunk(tone(440, 256, 0)));
    await waitFor(() => s.messages.some((m) => m.message_type === "committed_transcript"));
    const types = s.messages.map((m) => m.message_type);
    assert.ok(types.indexOf("partial_transcript") < types.indexOf("committed_transcript"));
    assert.equal(s.messages.find((m) => m.message_type === "committed_transcript").text, "tone 440 Hz");
    s.ws.close();
  });

  it("commits scripted lines first, and on control", async () => {
    await call("POST", "/__control/speech/script", { body: { lines: ["Hello team"] } });
    const s = await open(query(await scribe()));
    s.ws.send(chunk(tone(300, 256)));
    await waitFor(async () => (await call("GET", "/__control/speech")).json.sessions[0]?.chunks === 1);
    await call("POST", "/__control/speech/commit");
    await waitFor(() => s.messages.some((m) => m.message_type === "committed_transcript"));
    assert.equal(s.messages.find((m) => m.message_type === "committed_transcript").text, "Hello team");
    s.ws.close();
  });

  it("keeps transcript lines for members of the meeting's organisation", async () => {
    const body = { lines: [{ text: "Hi", speaker: "Milo" }] };
    assert.equal((await call("POST", "/meetings/m-standup/transcript-lines", { token: tokenOf(IDS.users.outsider), body })).status, 403);
    assert.equal((await call("POST", "/meetings/m-standup/transcript-lines", { token: tokenOf(IDS.users.member), body: { lines: "x" } })).status, 400);
    assert.equal((await call("POST", "/meetings/m-standup/transcript-lines", { token: tokenOf(IDS.users.member), body })).status, 200);
    assert.deepEqual(
      (await call("GET", "/__control/speech/transcripts/m-standup")).json.map((l: any) => l.text),
      ["Hi"],
    );
  });

  // A tone of `n` samples, less the stretches `gaps` names ([start, length]): a busy machine's capture
  // drops frames, and what is left is sent joined.
  const pcmTone = (hz: number, n: number, gaps: Array<[number, number]> = []) => {
    const kept: number[] = [];
    for (let i = 0; i < n; i++) if (!gaps.some(([s, l]) => i >= s && i < s + l)) kept.push(Math.round(Math.sin((2 * Math.PI * hz * i) / 16000) * 10000));
    return Int16Array.from(kept);
  };

  it("measures frequencies across the speech band, also when frames were dropped", () => {
    const cases: Array<[number, Array<[number, number]>]> = [
      [220, []],
      [333.3, []],
      [440, []],
      [1000, []],
      [1234.6, []],
      // 10 ms and 20 ms lost inside the last half second.
      [
        440,
        [
          [42000, 160],
          [45500, 320],
        ],
      ],
      [
        1000,
        [
          [41000, 320],
          [46000, 160],
        ],
      ],
    ];
    for (const [hz, gaps] of cases)
      assert.ok(Math.abs(toneHz(pcmTone(hz, 48000, gaps)) - hz) < 1, `${hz} ${JSON.stringify(gaps)}: ${toneHz(pcmTone(hz, 48000, gaps))}`);
  });
});

async function waitFor(fn: () => boolean | Promise<boolean>, ms = 5000): Promise<void> {
  const end = Date.now() + ms;
  while (!(await fn())) {
    if (Date.now() > end) throw new Error("timed out");
    await new Promise((r) => setTimeout(r, 20));
  }
}
