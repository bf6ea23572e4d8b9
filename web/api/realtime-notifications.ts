// New messages and notifications from the realtime connection: unread counts, sounds (at most
// one a second, never twice for the same thing), toasts and the burst toast.
import type { QueryClient } from "@tanstack/react-query";
import { appendToFirstPage } from "./realtime-cache";

export const SOUND_SPACING_MS = 1000;
export const BURST_WINDOW_MS = 10_000;
export const BURST_THRESHOLD = 3;
export const BURST_TOAST_ID = "notification-burst";
export const BURST_BODY = "Several notifications arrived at once — open the inbox to review them.";
export const NOTIFICATION_SOUND = "/sounds/notification-sound.mp3";

/** A set that forgets its oldest entry beyond a limit. */
export class BoundedSet {
  private items = new Set<string>();
  constructor(private limit: number) {}
  has(v: string) {
    return this.items.has(v);
  }
  add(v: string) {
    if (this.items.has(v)) return;
    this.items.add(v);
    if (this.items.size > this.limit) this.items.delete(this.items.values().next().value as string);
  }
  get size() {
    return this.items.size;
  }
}

export interface NotificationToast {
  id: string;
  title: string;
  body: string;
  resourceType?: string;
  link?: string;
}

export interface ScreenState {
  activeView: string;
  activeChannelId: string | null;
  organisationId: string | null;
}

export interface NotificationDeps {
  queryClient: QueryClient;
  screen(): ScreenState;
  documentVisible(): boolean;
  myUserId(): string | null;
  incrementChannelUnread(channelId: string): void;
  addNotificationToast(t: NotificationToast): void;
  playSound(url: string): void;
  markRead(notificationId: string): Promise<unknown>;
  /** Display name of a user; undefined when the look-up failed. */
  userName(userId: string): Promise<string | undefined>;
  now?(): number;
}

interface ChannelLike {
  id: string;
  name?: string;
  type?: string;
}

const CHANNEL_ID = /\bchannel\s+(?:channel\s+)?#?([0-9a-fA-F-]{20,})|#?\b([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})\b/g;

/** Replaces channel ids in a notification body with the channel's name as people know it. */
export function describeChannels(body: string, findChannel: (id: string) => ChannelLike | undefined): string {
  return body.replace(CHANNEL_ID, (_all, a?: string, b?: string) => {
    const ch = findChannel((a ?? b) as string);
    if (!ch) return "a conversation";
    if (ch.type === "direct") return "a direct message";
    return "#" + (ch.name ?? "");
  });
}

export class NotificationCenter {
  private seenNotifications = new BoundedSet(500);
  private handledMessages = new BoundedSet(1000);
  private sounded = new BoundedSet(1000);
  private lastSound = -Infinity;
  private recent: number[] = [];

  constructor(private d: NotificationDeps) {}

  private now() {
    return this.d.now ? this.d.now() : Date.now();
  }

  findChannel = (id: string): ChannelLike | undefined => {
    const org = this.d.screen().organisationId ?? "none";
    const list = this.d.queryClient.getQueryData<unknown>(["channels", org]);
    return Array.isArray(list) ? (list as ChannelLike[]).find((c) => c?.id === id) : undefined;
  };

  private onScreen(channelId: string): boolean {
    const s = this.d.screen();
    return (s.activeView === "channel" || s.activeView === "dm") && s.activeChannelId === channelId && this.d.documentVisible();
  }

  private trySound(id: string): void {
    const now = this.now();
    if (this.sounded.has(id) || now - this.lastSound <= SOUND_SPACING_MS) return;
    this.lastSound = now;
    this.sounded.add(id);
    this.d.playSound(NOTIFICATION_SOUND);
  }

  messageCreated(msg: Record<string, unknown>): void {
    const id = typeof msg.id === "string" ? msg.id : undefined;
    const channelId = typeof msg.channelId === "string" ? msg.channelId : undefined;
    const me = this.d.myUserId();
    if (id && msg.senderId !== me && !this.handledMessages.has(id)) {
      this.handledMessages.add(id);
      if (channelId && !this.onScreen(channelId)) {
        this.d.incrementChannelUnread(channelId);
        this.trySound(id);
      }
    }
    const qc = this.d.queryClient;
    const parent = typeof msg.parentMessageId === "string" && msg.parentMessageId ? msg.parentMessageId : undefined;
    if (parent) {
      qc.setQueryData(["thread", parent], (data: unknown) => appendToFirstPage(data, msg));
      if (channelId) void qc.invalidateQueries({ queryKey: ["messages", channelId], exact: true });
    } else if (channelId) {
      qc.setQueryData(["messages", channelId], (data: unknown) => appendToFirstPage(data, msg));
    }
  }

  async notificationCreated(n: Record<string, unknown>): Promise<void> {
    try {
      await this.showNotification(n);
    } finally {
      const qc = this.d.queryClient;
      for (const key of [["notifications"], ["unread-count"], ["notification-counts"]]) void qc.invalidateQueries({ queryKey: key });
    }
  }

  private async showNotification(n: Record<string, unknown>): Promise<void> {
    const id = typeof n.id === "string" ? n.id : undefined;
    if (id) {
      if (this.seenNotifications.has(id)) return;
      this.seenNotifications.add(id);
    }
    const link = typeof n.link === "string" ? n.link : "";
    const resourceType = typeof n.resourceType === "string" ? n.resourceType : "";
    if (resourceType === "message" || resourceType === "direct-message") {
      const channelId = link.match(/\/channels\/([^/?#]+)/)?.[1];
      if (channelId && this.onScreen(channelId)) {
        if (id) this.d.markRead(id).catch(() => {});
        return;
      }
    }
    const resourceId = typeof n.resourceId === "string" && n.resourceId ? n.resourceId : id;
    if (resourceId) this.trySound(resourceId);

    const now = this.now();
    this.recent = this.recent.filter((t) => now - t < BURST_WINDOW_MS);
    this.recent.push(now);
    if (this.recent.length > BURST_THRESHOLD) {
      this.d.addNotificationToast({ id: BURST_TOAST_ID, title: `${this.recent.length} new notifications`, body: BURST_BODY });
      return;
    }
    let title = typeof n.title === "string" ? n.title : "";
    if (title === "New message" && typeof n.actorId === "string" && n.actorId) {
      const name = await this.d.userName(n.actorId).catch(() => undefined);
      if (name !== undefined) title = "Message from " + (name || "Someone");
    }
    const body = describeChannels(typeof n.body === "string" ? n.body : "", this.findChannel);
    this.d.addNotificationToast({
      id: id ?? `${now}-${Math.random().toString(36).slice(2)}`,
      title,
      body,
      ...(resourceType ? { resourceType } : {}),
      ...(link ? { link } : {}),
    });
  }
}
