// Drives the app's call engine through the test hooks (until the call screens exist) and probes
// what the app receives: decoded frames per remote video and the loudest frequency per audio.
import type { Page } from "playwright-core";
import { control } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { MEDIA_PROBE_JS } from "../../lib/call-peer.js";

export const ROOM = "m-engine";

export async function makeMeeting(id = ROOM): Promise<void> {
  await control("POST", "/__control/media/meetings", { id, organisationId: IDS.orgMain, title: "Engine call" });
}

export async function roomState(id = ROOM): Promise<any> {
  return control("GET", `/__control/media/rooms/${id}`);
}

// Page code as text: it runs in the app's page, not through the test transform.
const PROBE = String.raw`
(async () => {
  ${MEDIA_PROBE_JS}
  if (window.__call) { try { window.__call.engine.dispose(); } catch {} }
  const engine = await window.__corvantaTest.createCallEngine();
  const probe = { engine, videos: {}, audio: {}, events: [], states: [] };
  const seen = new Set();
  const watch = () => {
    const s = engine.getSnapshot();
    probe.states.push({ error: s.error, connected: s.connected });
    for (const r of s.remoteStreams) for (const t of r.stream.getTracks()) {
      if (seen.has(t)) continue;
      seen.add(t);
      if (t.kind === "video") {
        const rec = { participantId: r.participantId, frames: 0, width: 0, height: 0 };
        probe.videos[t.id] = rec;
        watchVideo(t, rec);
      } else {
        const rec = { participantId: r.participantId, frequency: 0, level: 0, frames: 0 };
        probe.audio[t.id] = rec;
        watchAudio(t, rec);
      }
    }
  };
  engine.subscribe(watch);
  engine.onRoomEvent((e) => probe.events.push(e));
  window.__call = probe;
})()`;

export async function newEngine(page: Page): Promise<void> {
  await page.evaluate(PROBE);
}

export async function join(page: Page, userId: string, opts: { audio?: boolean; video?: boolean; token?: string; room?: string } = {}): Promise<void> {
  const media = { audioEnabled: opts.audio ?? true, videoEnabled: opts.video ?? true };
  await page.evaluate(
    `window.__call.engine.join(${JSON.stringify(opts.room ?? ROOM)}, "Ada", ${JSON.stringify(media)}, ${JSON.stringify(userId)}, ${JSON.stringify(opts.token ?? null) === "null" ? "undefined" : JSON.stringify(opts.token)})`,
  );
}

export interface AppReport {
  state: {
    connected: boolean;
    error: string | null;
    myParticipantId: string | null;
    activeSpeakerId: string | null;
    participants: Array<{ id: string; userId: string | null }>;
    remote: Array<{ participantId: string; tracks: string[] }>;
    localTracks: string[];
    screenShareEnabled: boolean;
    localAudioEnabled: boolean;
    localVideoEnabled: boolean;
    screenShareError: string | null;
  };
  videos: Record<string, { participantId: string; frames: number; width: number; height: number }>;
  audio: Record<string, { participantId: string; frequency: number; level: number }>;
  events: Array<{ from: string; displayName: string; userId: string | null; data: any }>;
  errors: Array<string | null>;
}

export async function appReport(page: Page): Promise<AppReport> {
  return page.evaluate(`(() => {
    const p = window.__call, s = p.engine.getSnapshot();
    return {
      state: {
        connected: s.connected, error: s.error, myParticipantId: s.myParticipantId, activeSpeakerId: s.activeSpeakerId,
        participants: s.participants, screenShareEnabled: s.screenShareEnabled, localAudioEnabled: s.localAudioEnabled,
        localVideoEnabled: s.localVideoEnabled, screenShareError: s.screenShareError,
        remote: s.remoteStreams.map((r) => ({ participantId: r.participantId, tracks: r.stream.getTracks().map((t) => t.id) })),
        localTracks: s.localStream ? s.localStream.getTracks().map((t) => t.id) : [],
      },
      videos: p.videos, audio: p.audio, events: p.events,
      errors: p.states.map((x) => x.error),
    };
  })()`) as Promise<AppReport>;
}

export async function appUntil(page: Page, what: string, check: (r: AppReport) => boolean, ms = 30_000): Promise<AppReport> {
  const end = Date.now() + ms;
  let last: AppReport | undefined;
  while (Date.now() < end) {
    last = await appReport(page);
    if (check(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`app: no ${what} within ${ms} ms; last ${JSON.stringify({ ...last, events: undefined })}`);
}

export async function leave(page: Page): Promise<void> {
  await page.evaluate("window.__call && window.__call.engine.dispose()").catch(() => {});
}

/** Packets the media server got so far from a participant's source (every layer together). */
export async function packetsOf(participantId: string, source: string, room = ROOM): Promise<number> {
  const p = (await roomState(room)).participants.find((x: any) => x.id === participantId);
  const s = p?.sources.find((x: any) => x.source === source);
  return s ? (Object.values(s.packets) as number[]).reduce((a, b) => a + b, 0) : 0;
}

/**
 * Packets of `who`'s `source` at the server before and after `clock` (a source known to flow)
 * delivered `span` more: a silent source gains none. Counting starts once the clock has moved a
 * little, so packets already on their way when the source stopped are not counted.
 */
export async function countWhile(who: string, source: string, clock: { who: string; source: string }, span = 100): Promise<{ before: number; after: number }> {
  const tick = async (n: number) => {
    const start = await packetsOf(clock.who, clock.source);
    await until(`${n} packets of ${clock.who}'s ${clock.source}`, async () => (await packetsOf(clock.who, clock.source)) >= start + n, 30_000);
  };
  await tick(25);
  const before = await packetsOf(who, source);
  await tick(span);
  return { before, after: await packetsOf(who, source) };
}
