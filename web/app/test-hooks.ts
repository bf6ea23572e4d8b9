// Entry points for end-to-end tests into operations that no page reaches yet (uploads, the
// microphone client, stored-file downloads, the offline queue). They are offered only when the host
// runs in its test mode, which marks the page with `__CORVANTA_TEST_MODE__` before any page script
// runs. (navigator.webdriver is no such sign: the host's DevTools pipe turns it on in every run.)
// The modules load on first use, so a normal start pays nothing for them.
import type { FileRecord, UploadPlacement, UploadProgress, UploadResource } from "@/desktop/upload";
import type { MicrophoneClient } from "@/desktop/microphone";
import type { QueuedMessagePayload, QueueRecord } from "@/desktop/offline-queue";
import type { PersistedScope } from "@/native/db/persisted";
import type { CallEngine } from "@/media/engine";
import type { LiveTranscription } from "@/media/transcription";
import type { ScreenRecorder } from "@/media/recorder";
import type { AvatarState } from "@/recruiting/ai-interview/avatar-state";
import type { CsvOptions } from "@/files/csv";
import type { QueryClient } from "@tanstack/react-query";
import { TEST_MODE_MARK } from "@/native/test-settings";

export interface TestHooks {
  uploadFile(file: File, resource?: UploadResource, placement?: UploadPlacement, onProgress?: UploadProgress, signal?: AbortSignal): Promise<FileRecord>;
  saveFile(blob: Blob, fileName: string): Promise<string | null>;
  downloadStoredFile(fileId: string, fileName: string): Promise<string | null>;
  microphoneClient(): Promise<MicrophoneClient>;
  enqueueMessage(payload: QueuedMessagePayload): Promise<QueueRecord>;
  queuedMessages(): Promise<QueueRecord[]>;
  persistedGet(key: string, scope?: PersistedScope): Promise<unknown>;
  persistedSet(key: string, value: unknown, scope?: PersistedScope): Promise<void>;
  flushPersisted(): Promise<void>;
  /** Selects another organisation as the start gate and the notification links do. */
  selectOrganisation(id: string): Promise<void>;
  /**
   * Opens a view as a link would, for views nothing in the current organisation links to (the
   * platform view outside the platform organisation).
   */
  openView(view: string): Promise<void>;
  /** Rings people for a meeting through the live realtime connection, as a chat call button does. */
  sendCallRing(ring: {
    meetingId: string;
    kind: "audio" | "video";
    title?: string;
    channelId?: string | null;
    callerName?: string;
    userIds: string[];
  }): Promise<void>;
  /** A new call engine (one per call) until the call screens create them. */
  createCallEngine(): Promise<CallEngine>;
  /** A live transcription of a call (the call room starts one per call). */
  createTranscription(): Promise<LiveTranscription>;
  /** The meeting host's screen recorder. */
  createRecorder(meetingId: string): Promise<ScreenRecorder>;
  /** What the AI interviewer's avatar shows now (mode, morph influences, its speech), or null. */
  aiAvatarState(): Promise<AvatarState | null>;
  /** Turns the avatar's morph updates off or on (for measuring their cost). */
  setAvatarMorphUpdates(on: boolean): Promise<void>;
  /** The REST client's transport, the host's HTTP bridge (measured against the page's own fetch). */
  hostFetch(input: string, init?: RequestInit): Promise<Response>;
  /** Drops the cached reads whose key starts with `prefix`: a view shown next reads as on its first showing. */
  forgetQueries(prefix: unknown[]): Promise<void>;
  /** The core CSV writer every export uses (measured alone against an export). */
  toCsv(header: readonly string[], rows: ReadonlyArray<readonly unknown[]>, options?: CsvOptions): Promise<string>;
}

let cache: QueryClient | null = null;

export const TEST_HOOKS_KEY = "__corvantaTest";

export const testHooks: TestHooks = {
  uploadFile: async (...a) => (await import("@/desktop/upload")).uploadFile(...a),
  saveFile: async (...a) => (await import("@/desktop/save-file")).saveFile(...a),
  downloadStoredFile: async (...a) => (await import("@/desktop/save-file")).downloadStoredFile(...a),
  microphoneClient: async () => (await import("@/desktop/microphone")).microphoneClient,
  enqueueMessage: async (p) => (await import("@/desktop/offline-queue")).enqueue(p),
  queuedMessages: async () => (await import("@/desktop/offline-queue")).list(),
  persistedGet: async (key, scope) => (await import("@/native/db/persisted")).persistedGet(key, scope),
  persistedSet: async (key, value, scope) => (await import("@/native/db/persisted")).persistedSet(key, value, scope),
  flushPersisted: async () => (await import("@/native/db/persisted")).flushPersisted(),
  createCallEngine: async () => new (await import("@/media/engine")).CallEngine(),
  createTranscription: async () => new (await import("@/media/transcription")).LiveTranscription(),
  createRecorder: async (meetingId) => new (await import("@/media/recorder")).ScreenRecorder(meetingId),
  aiAvatarState: async () => (await import("@/recruiting/ai-interview/avatar-state")).avatarState(),
  setAvatarMorphUpdates: async (on) => (await import("@/recruiting/ai-interview/avatar-state")).setMorphUpdates(on),
  selectOrganisation: async (id) => {
    (await import("@/api/active-org")).setActiveOrganisation(id);
    (await import("@/store/main")).useMainStore.getState().setOrganisation(id);
  },
  openView: async (view) => (await import("@/store/main")).useMainStore.getState().setActiveView(view),
  hostFetch: async (input, init) => (await import("@/native/http")).hostFetch(input, init),
  forgetQueries: async (prefix) => cache?.removeQueries({ queryKey: prefix }),
  toCsv: async (...a) => (await import("@/files/csv")).toCsv(...a),
  sendCallRing: async (ring) => (await import("@/desktop/realtime-provider")).currentRealtime()?.sendCallRing(ring),
};

export { TEST_MODE_MARK };

/** Puts the hooks on `target` when, and only when, the host marked it as running in test mode. */
export function installTestHooks(target: Window = window, client?: QueryClient): boolean {
  if ((target as unknown as Record<string, unknown>)[TEST_MODE_MARK] !== true) return false;
  cache = client ?? null;
  Object.defineProperty(target, TEST_HOOKS_KEY, { value: Object.freeze({ ...testHooks }), configurable: false, enumerable: false });
  return true;
}
