// Outgoing call ringing, hosted by the realtime connection: who is still being rung and who joined
// per meeting, 30-second timers per ring batch and per call, ring-back, the end of an unanswered
// call (call record, hang-up sound, ending the meeting) and the caller hanging up.
export const RING_TIMEOUT_MS = 30_000;
export const HANG_UP_CUT_MS = 1_750;
export const INCOMING_SOUND = "/sounds/incoming-call-sound.mp3";
export const HANG_UP_SOUND = "/sounds/hang-up-sound.mp3";

export interface CallRing {
  meetingId: string;
  kind: "audio" | "video";
  title?: string;
  channelId?: string | null;
  callerName?: string;
  userIds: string[];
}

export interface OutgoingCall {
  meetingId: string;
  kind: "audio" | "video";
  title: string;
  channelId: string | null;
  userIds: string[];
}

/** A call ringing here ("call.incoming"). */
export interface IncomingCall {
  meetingId: string;
  kind: "audio" | "video";
  title?: string;
  channelId?: string | null;
  callerId: string;
  callerName?: string;
}

export type CallStatus = "missed" | "declined" | "unavailable" | "ended";

export interface RingStoreState {
  activeMeetingId: string | null;
  autoJoinMeetingId?: string | null;
  setAutoJoinMeeting?(id: string | null): void;
  clearActiveCall?(): void;
  setActiveView?(view: string): void;
}

export interface RingDeps {
  emit(event: string, payload: unknown): void;
  emitLocal(event: string, payload: unknown): void;
  /** Starts a looped sound; answers its stop handle. */
  loopSound(url: string): () => void;
  /** Plays a sound once, cut after `maxMs`. */
  playSoundFor(url: string, maxMs: number): void;
  sendCallMessage(channelId: string, content: string, metadata: { meetingId: string; kind: string; status: CallStatus }): Promise<unknown>;
  endMeeting(id: string): Promise<unknown>;
  leaveMeeting(id: string): Promise<unknown>;
  refreshMeetings(): void;
  toast(text: string): void;
  notify(title: string, body: string): void;
  /** The user's own display name, when known. */
  myName?(): string | undefined;
  /** A member's name from the directory, undefined when unknown. */
  memberName(userId: string): Promise<string | undefined>;
  store(): RingStoreState;
  changed(): void;
}

interface Outgoing {
  userIds: Set<string>;
  declined: Set<string>;
  unavailable: Set<string>;
  timer: ReturnType<typeof setTimeout>;
  stopRingBack: () => void;
  channelId: string | null;
  kind: "audio" | "video";
  title: string;
}

// A conversation's call is titled after the other person as its caller sees them ("Milo Fischer
// video call"); shown to Milo that names Milo himself, so each side sees the other party instead.
const PARTY_SUFFIXES = [" video call", " voice call"];

/** The call's title as `me` should see it: one that names `me` names `other` instead; any other title stays. */
export function partyTitle(title: string, me: string, other: string): string {
  if (!me || !other || me === other) return title;
  for (const suffix of PARTY_SUFFIXES) if (title === me + suffix) return other + suffix;
  return title;
}

/** The chat text of a call record. */
export function callRecordText(status: CallStatus, kind: string): string {
  const video = kind !== "audio";
  if (status === "declined") return "Call declined";
  if (status === "unavailable") return video ? "Video call unavailable" : "Voice call unavailable";
  if (status === "ended") return video ? "Video call ended" : "Voice call ended";
  return video ? "Missed video call" : "Missed voice call";
}

/** "Ada, Milo are offline — …", "That person is offline — …", "3 people are offline — …". */
export function unavailableText(names: string[], count: number): string {
  const who = names.length ? names.join(", ") : count > 1 ? `${count} people` : "That person";
  const one = names.length ? names.length === 1 : count <= 1;
  return `${who} ${one ? "is" : "are"} offline — the call couldn't be connected.`;
}

const add = <K, V>(m: Map<K, Set<V>>, k: K) => {
  let s = m.get(k);
  if (!s) m.set(k, (s = new Set()));
  return s;
};

export class RingMachine {
  outgoingCall: OutgoingCall | null = null;
  /** Kept here rather than in the screen, so a ring that comes before the screen loads is not lost. */
  incomingCall: IncomingCall | null = null;
  private incomingTimer: ReturnType<typeof setTimeout> | null = null;
  private pending = new Map<string, Set<string>>();
  private joined = new Map<string, Set<string>>();
  /** Everyone rung per meeting: only their responses count. */
  private rung = new Map<string, Set<string>>();
  private batches = new Map<string, Set<ReturnType<typeof setTimeout>>>();
  private records = new Map<string, Outgoing>();

  constructor(private d: RingDeps) {}

  ring(p: CallRing, opts: { trackOutgoing?: boolean } = {}): void {
    const track = opts.trackOutgoing !== false;
    const id = p.meetingId;
    const users = [...new Set(p.userIds)];
    if (track) this.joined.set(id, new Set());
    const pending = add(this.pending, id);
    users.forEach((u) => pending.add(u));
    users.forEach((u) => add(this.rung, id).add(u));
    const t = setTimeout(() => {
      this.batches.get(id)?.delete(t);
      this.batchExpired(id, users);
    }, RING_TIMEOUT_MS);
    add(this.batches, id).add(t);
    if (!track) {
      this.d.emit("call.ring", p);
      return;
    }
    const prev = this.records.get(id);
    if (prev) {
      clearTimeout(prev.timer);
      prev.stopRingBack();
    }
    const rec: Outgoing = {
      userIds: new Set([...(prev?.userIds ?? []), ...users]),
      declined: prev?.declined ?? new Set(),
      unavailable: prev?.unavailable ?? new Set(),
      stopRingBack: this.d.loopSound(INCOMING_SOUND),
      timer: setTimeout(() => this.callExpired(id), RING_TIMEOUT_MS),
      channelId: p.channelId ?? prev?.channelId ?? null,
      kind: p.kind,
      title: p.title ?? prev?.title ?? "",
    };
    this.records.set(id, rec);
    this.publish({ meetingId: id, kind: rec.kind, title: rec.title, channelId: rec.channelId, userIds: [...rec.userIds] });
    this.d.emit("call.ring", p);
  }

  private publish(call: OutgoingCall | null) {
    this.outgoingCall = call;
    this.d.changed();
  }

  /** Stops ring-back and the call timer and forgets the record (the meeting's ringing is over). */
  private drop(id: string): Outgoing | undefined {
    const rec = this.records.get(id);
    if (rec) {
      clearTimeout(rec.timer);
      rec.stopRingBack();
      this.records.delete(id);
    }
    if (this.outgoingCall?.meetingId === id) this.publish(null);
    return rec;
  }

  private clearBatches(id: string) {
    for (const t of this.batches.get(id) ?? []) clearTimeout(t);
    this.batches.delete(id);
  }

  private nobodyJoined = (id: string) => !(this.joined.get(id)?.size ?? 0);
  private nobodyPending = (id: string) => !(this.pending.get(id)?.size ?? 0);

  private batchExpired(id: string, users: string[]) {
    const pending = this.pending.get(id);
    const still = users.filter((u) => pending?.delete(u));
    if (still.length) {
      this.d.emit("call.cancel", { meetingId: id, userIds: still, channelId: this.records.get(id)?.channelId ?? null });
      this.d.emitLocal("call.ring.expired", { meetingId: id, userIds: still });
    }
    if (this.records.has(id) && this.nobodyPending(id)) {
      const rec = this.drop(id)!;
      if (this.nobodyJoined(id)) this.endUnanswered(id, rec);
    }
  }

  private callExpired(id: string) {
    const rec = this.records.get(id);
    if (!rec) return;
    this.drop(id);
    if (this.nobodyJoined(id)) this.endUnanswered(id, rec);
  }

  /** Ends when every rung user declined or was unavailable, nobody is pending and nobody joined. */
  private checkAllRefused(id: string) {
    const rec = this.records.get(id);
    if (!rec || !this.nobodyPending(id) || !this.nobodyJoined(id)) return;
    if (![...rec.userIds].every((u) => rec.declined.has(u) || rec.unavailable.has(u))) return;
    this.drop(id);
    this.endUnanswered(id, rec);
  }

  private status(rec: Outgoing): CallStatus {
    const all = [...rec.userIds];
    if (all.length && all.every((u) => rec.unavailable.has(u))) return "unavailable";
    if (all.length && all.every((u) => rec.declined.has(u))) return "declined";
    return "missed";
  }

  private endUnanswered(id: string, rec: Outgoing) {
    const pending = [...(this.pending.get(id) ?? [])];
    this.d.emit("call.cancel", { meetingId: id, userIds: pending.length ? pending : [...rec.userIds], channelId: rec.channelId });
    this.clearBatches(id);
    this.pending.delete(id);
    this.finish(id, rec.channelId, rec.kind, this.status(rec));
  }

  /** Record, hang-up sound, ending the meeting, and leaving the call screen if it shows this call. */
  private finish(id: string, channelId: string | null, kind: string, status: CallStatus) {
    if (channelId) this.d.sendCallMessage(channelId, callRecordText(status, kind), { meetingId: id, kind, status }).catch(() => {});
    this.d.playSoundFor(HANG_UP_SOUND, HANG_UP_CUT_MS);
    this.d
      .endMeeting(id)
      .catch(() => this.d.leaveMeeting(id))
      .catch(() => {})
      .finally(() => this.d.refreshMeetings());
    const s = this.d.store();
    if (s.autoJoinMeetingId === id) s.setAutoJoinMeeting?.(null);
    if (s.activeMeetingId === id) {
      s.clearActiveCall?.();
      s.setActiveView?.("home");
    }
  }

  /** A "call.response": only from someone rung for that meeting. */
  async response(p: { meetingId?: unknown; userId?: unknown; response?: unknown; userName?: unknown }): Promise<void> {
    const id = typeof p.meetingId === "string" ? p.meetingId : "";
    const user = typeof p.userId === "string" ? p.userId : "";
    if (!this.rung.get(id)?.has(user)) return;
    this.pending.get(id)?.delete(user);
    const accepted = p.response === "accepted";
    if (accepted) add(this.joined, id).add(user);
    const rec = this.records.get(id);
    if (rec) {
      rec.unavailable.delete(user);
      if (accepted) {
        this.drop(id);
        const s = this.d.store();
        if (s.activeMeetingId !== id) s.setAutoJoinMeeting?.(id);
      } else {
        rec.declined.add(user);
        this.checkAllRefused(id);
      }
    }
    if (!accepted) {
      const name = (await this.d.memberName(user).catch(() => undefined)) || (typeof p.userName === "string" && p.userName) || "The participant";
      this.d.notify("Call declined", `${name} declined the call`);
    }
  }

  async unavailable(p: { meetingId?: unknown; userIds?: unknown }): Promise<void> {
    const id = typeof p.meetingId === "string" ? p.meetingId : "";
    const users = (Array.isArray(p.userIds) ? p.userIds : []).filter((u): u is string => typeof u === "string" && !!this.rung.get(id)?.has(u));
    if (!users.length) return;
    users.forEach((u) => this.pending.get(id)?.delete(u));
    const rec = this.records.get(id);
    if (rec) {
      users.forEach((u) => rec.unavailable.add(u));
      this.checkAllRefused(id);
    }
    const names = (await Promise.all(users.map((u) => this.d.memberName(u).catch(() => undefined)))).filter((n): n is string => !!n);
    this.d.toast(unavailableText(names, users.length));
  }

  participantJoined(p: { meetingId?: unknown; userId?: unknown }): void {
    const id = typeof p.meetingId === "string" ? p.meetingId : "";
    const user = typeof p.userId === "string" ? p.userId : "";
    if (!id || !user) return;
    this.pending.get(id)?.delete(user);
    add(this.joined, id).add(user);
    if (this.records.has(id) && this.nobodyPending(id)) this.drop(id);
  }

  /** "call.incoming": shown until answered, declined, ended by the caller or 30 s pass (no response then). */
  incoming(p: Partial<IncomingCall>): void {
    if (typeof p.meetingId !== "string" || typeof p.callerId !== "string") return;
    const call: IncomingCall = {
      meetingId: p.meetingId,
      kind: p.kind === "audio" ? "audio" : "video",
      title: p.title ? partyTitle(p.title, this.d.myName?.() ?? "", p.callerName ?? "") : p.title,
      channelId: p.channelId ?? null,
      callerId: p.callerId,
      callerName: p.callerName,
    };
    this.d.notify(`Incoming ${call.kind} call`, `${call.callerName || "Someone"} is calling${call.title ? " · " + call.title : ""}`);
    if (this.incomingTimer) clearTimeout(this.incomingTimer);
    this.incomingTimer = setTimeout(() => this.closeIncoming(call.meetingId), RING_TIMEOUT_MS);
    this.incomingCall = call;
    this.d.changed();
  }

  /** Closes the incoming screen (of that meeting, when one is given). */
  closeIncoming(meetingId?: string): void {
    if (!this.incomingCall || (meetingId && this.incomingCall.meetingId !== meetingId)) return;
    if (this.incomingTimer) clearTimeout(this.incomingTimer);
    this.incomingTimer = null;
    this.incomingCall = null;
    this.d.changed();
  }

  /** "meeting.ended" / "call.ended": the meeting's ringing stops. */
  ended(id: string): void {
    this.closeIncoming(id);
    this.drop(id);
    this.clearBatches(id);
    this.pending.delete(id);
  }

  /** The caller hangs up. */
  cancel(id: string): void {
    const rec = this.records.get(id);
    const pending = [...(this.pending.get(id) ?? [])];
    const users = pending.length ? pending : [...(rec?.userIds ?? [])];
    if (!users.length && !rec) return;
    this.d.emit("call.cancel", { meetingId: id, userIds: users, channelId: rec?.channelId ?? null });
    this.clearBatches(id);
    this.pending.delete(id);
    this.drop(id);
    if (!this.nobodyJoined(id)) return;
    const s = this.d.store();
    if (s.activeMeetingId === id) s.clearActiveCall?.();
    if (s.autoJoinMeetingId === id) s.setAutoJoinMeeting?.(null);
    this.d
      .endMeeting(id)
      .catch(() => {})
      .finally(() => this.d.refreshMeetings());
    if (rec?.channelId)
      this.d.sendCallMessage(rec.channelId, callRecordText("missed", rec.kind), { meetingId: id, kind: rec.kind, status: "missed" }).catch(() => {});
  }

  close(): void {
    if (this.incomingTimer) clearTimeout(this.incomingTimer);
    for (const id of [...this.records.keys()]) this.drop(id);
    for (const id of [...this.batches.keys()]) this.clearBatches(id);
  }
}
