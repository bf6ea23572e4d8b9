import { describe, expect, it } from "vitest";
import { dueMeetings } from "./reminders";
import type { Meeting } from "./types";

const T = Date.parse("2026-03-10T12:00:00Z");
const ago = (min: number) => new Date(T - min * 60_000).toISOString();
const mk = (p: Partial<Meeting>): Meeting => ({
  id: "m",
  title: "M",
  type: "meeting",
  status: "scheduled",
  scheduledAt: ago(0),
  startedAt: null,
  endedAt: null,
  createdAt: null,
  durationMinutes: null,
  recurrence: null,
  joinCode: null,
  createdBy: "u",
  ...p,
});

describe("meeting-due reminders", () => {
  it.each([
    ["scheduled 29 minutes ago", mk({ scheduledAt: ago(29) }), true],
    ["scheduled 31 minutes ago", mk({ scheduledAt: ago(31) }), false],
    ["in the future", mk({ scheduledAt: ago(-1) }), false],
    ["started 29 minutes ago, already joined", mk({ status: "started", scheduledAt: ago(29), participants: [{ userId: "me", leftAt: null }] }), false],
    ["started, joined and left", mk({ status: "started", scheduledAt: ago(29), participants: [{ userId: "me", leftAt: ago(2) }] }), true],
    ["started, others joined", mk({ status: "started", scheduledAt: ago(5), participants: [{ userId: "other", leftAt: null }] }), true],
    ["ended", mk({ status: "ended", scheduledAt: ago(5) }), false],
    ["a voice room", mk({ type: "voice_room" }), false],
    ["dismissed", mk({ id: "gone" }), false],
    ["the active call", mk({ id: "active" }), false],
  ])("%s", (_n, m, due) => {
    expect(dueMeetings([m], T, "me", new Set(["gone"]), "active").length).toBe(due ? 1 : 0);
  });
});
