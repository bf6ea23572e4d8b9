// Shared steps of the call-screen suites: starting and joining meetings through the real pages,
// what the app's tiles decode, and who is in a room at the double's media server.
import type { Page } from "playwright-core";
import { control } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { asUser, openMeetings } from "../meetings/helpers.js";

export const call = (page: Page) => page.getByRole("dialog", { name: "Call" });

/** "Start Instant Meeting" on the meetings page; answers the new meeting's id once the pre-join shows. */
export async function startInstantMeeting(page: Page, email = "ada@corvanta.test"): Promise<string> {
  await openMeetings(page);
  const before = new Set(((await (await asUser(email))("GET", "/meetings")) as Array<{ id: string }>).map((m) => m.id));
  await page.getByRole("button", { name: /Start Instant Meeting/ }).click();
  await page.getByRole("region", { name: "Pre-join" }).waitFor({ timeout: 20_000 });
  return until("the new meeting", async () => ((await (await asUser(email))("GET", "/meetings")) as Array<{ id: string }>).find((m) => !before.has(m.id))?.id);
}

/** "Join Now" on the pre-join screen, then the room's end button. */
export async function joinNow(page: Page, host = true): Promise<void> {
  await page.getByRole("button", { name: "Join Now" }).click();
  await call(page)
    .getByRole("button", { name: host ? "End Call" : "Leave" })
    .waitFor({ timeout: 30_000 });
}

/** An instant meeting joined by its host, who starts recording; answers once three seconds are recorded. */
export async function recordInstantMeeting(page: Page) {
  const id = await startInstantMeeting(page);
  await joinNow(page);
  const room = call(page);
  await room.getByRole("button", { name: "Start recording" }).click();
  await room.getByRole("button", { name: "Stop recording" }).waitFor();
  await until("recording at the service", async () =>
    ((await control("GET", "/__control/requests?path=" + encodeURIComponent(`/meetings/${id}/recording`))) as Array<{ status: number }>).some(
      (r) => r.status === 200,
    ),
  );
  await room.getByLabel("Recording").waitFor();
  // A few seconds of the room on the clock before stopping.
  const clock = room.getByLabel("Elapsed time");
  const seconds = async () =>
    ((await clock.textContent()) ?? "0")
      .split(":")
      .map(Number)
      .reduce((a, b) => a * 60 + b, 0);
  const start = await seconds();
  await until("three seconds recorded", async () => (await seconds()) - start >= 3);
  return { id, room };
}

/** Frames decoded so far by the tile of `key` (a participant id, or "me"). */
export async function tileFrames(page: Page, key: string): Promise<number> {
  return page.evaluate((k) => {
    const v = document.querySelector<HTMLVideoElement>(`[data-tile="${k}"] video`);
    return v && v.videoWidth > 0 ? (v.getVideoPlaybackQuality?.().totalVideoFrames ?? 1) : 0;
  }, key);
}

/** Waits for the tile of `key` to decode; a failure carries the room's forwarding state at the media server. */
export async function decodes(page: Page, key: string, room?: string): Promise<void> {
  try {
    await explained(
      room,
      until(`tile ${key} decoding`, async () => (await tileFrames(page, key)) > 10, 60_000),
    );
  } catch (e) {
    // What the tile holds: an avatar, or a video element and the state of its tracks.
    const tile = await page
      .evaluate((k) => {
        const el = document.querySelector(`[data-tile="${k}"]`);
        const v = el?.querySelector("video");
        const src = v?.srcObject as MediaStream | null | undefined;
        return {
          tile: !!el,
          video: !!v,
          readyState: v?.readyState,
          paused: v?.paused,
          width: v?.videoWidth,
          tracks: src?.getTracks().map((t) => ({ kind: t.kind, muted: t.muted, enabled: t.enabled, state: t.readyState })),
        };
      }, key)
      .catch(() => null);
    if (e instanceof Error) e.message += `\ntile: ${JSON.stringify(tile)}`;
    throw e;
  }
}

/** `wait`, whose failure (if any) also says what the media server forwards in `room`. */
export async function explained<T>(room: string | undefined, wait: Promise<T>): Promise<T> {
  try {
    return await wait;
  } catch (e) {
    if (!room || !(e instanceof Error)) throw e;
    const st = await control("GET", `/__control/media/rooms/${room}`).catch(() => null);
    e.message += `\nmedia server: ${JSON.stringify((st as { participants?: unknown } | null)?.participants ?? null)}`;
    throw e;
  }
}

export interface RoomParticipant {
  id: string;
  userId: string;
  sources: Array<{ source: string; kind: string; packets: Record<string, number> }>;
}

export async function roomParticipants(room: string): Promise<RoomParticipant[]> {
  const st = (await control("GET", `/__control/media/rooms/${room}`).catch(() => null)) as { participants?: RoomParticipant[] } | null;
  return st?.participants ?? [];
}

/** The media-server participant id of a user in a room, once there. */
export async function participantOf(room: string, userId: string): Promise<string> {
  return until(`${userId} in room ${room}`, async () => (await roomParticipants(room)).find((p) => p.userId === userId)?.id);
}

/** Packets the server received so far from a user's source ("microphone", "camera"). */
export async function packetsFrom(room: string, userId: string, source: string): Promise<number> {
  const p = (await roomParticipants(room)).find((x) => x.userId === userId);
  const s = p?.sources.find((x) => x.source === source);
  return s ? Object.values(s.packets).reduce((a, b) => a + b, 0) : 0;
}

/** A started meeting of the main organisation, created at the double. */
export async function startedMeeting(id: string, title: string, createdBy: string, inviteeIds: string[]): Promise<void> {
  await control("POST", "/__control/meetings", { id, title, type: "meeting", status: "started", startedInMinutes: 0, createdBy, inviteeIds });
}

/** Opens a meeting from its card on the meetings page, up to the pre-join screen. */
export async function openFromCard(page: Page, title: string): Promise<void> {
  await openMeetings(page);
  await page.getByRole("article", { name: title }).getByRole("button", { name: "Join" }).click({ timeout: 20_000 });
  await page.getByRole("region", { name: "Pre-join" }).waitFor({ timeout: 20_000 });
}
