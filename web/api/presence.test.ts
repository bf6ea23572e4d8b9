import { describe, expect, it } from "vitest";
import { activityAfter, ownStatus, shownPresence } from "./presence";

const NOW = 1_000_000_000;

describe("shown presence of another user", () => {
  it.each([
    { name: "no entry", entry: undefined, shown: "offline" },
    { name: "fresh entry", entry: { status: "busy", at: NOW - 10_000, organisationId: "org-a" }, shown: "busy" },
    { name: "received 80 s ago", entry: { status: "online", at: NOW - 80_000, organisationId: "org-a" }, shown: "offline" },
    { name: "exactly 75 s old", entry: { status: "away", at: NOW - 75_000, organisationId: "org-a" }, shown: "away" },
    { name: "another organisation", entry: { status: "online", at: NOW, organisationId: "org-b" }, shown: "offline" },
    { name: "unknown status", entry: { status: "invisible", at: NOW, organisationId: "org-a" }, shown: "offline" },
  ])("$name shows $shown", ({ entry, shown }) => {
    expect(shownPresence(entry, "org-a", NOW)).toBe(shown);
  });
});

describe("own status", () => {
  it.each([
    { idle: 0, inCall: false, status: "online" },
    { idle: 900_000, inCall: false, status: "online" },
    { idle: 900_001, inCall: false, status: "away" },
    { idle: 3_600_001, inCall: false, status: "offline" },
    { idle: 3_600_001, inCall: true, status: "busy" },
  ])("idle $idle ms, in a call: $inCall → $status", ({ idle, inCall, status }) => {
    expect(ownStatus(activityAfter(idle), inCall)).toBe(status);
  });
});
