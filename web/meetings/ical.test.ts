import { describe, expect, it } from "vitest";
import { escapeIcsText, foldIcsLine, icsFileName } from "@/calls/ical";
import { meetingGoogleUrl, meetingIcs } from "./ical";
import type { Meeting } from "./types";

const m = (p: Partial<Meeting> = {}): Meeting => ({
  id: "m1",
  title: "Plan",
  type: "meeting",
  status: "scheduled",
  scheduledAt: "2026-03-10T12:00:00.000Z",
  startedAt: null,
  endedAt: null,
  createdAt: null,
  durationMinutes: null,
  recurrence: null,
  joinCode: null,
  createdBy: "u",
  ...p,
});
const NOW = Date.parse("2026-03-01T08:09:10.123Z");

describe("iCalendar export", () => {
  it("writes the exact lines joined by CR LF, with a 30-minute default and no trailing break", () => {
    expect(meetingIcs(m({ description: "Agenda" }), 15, NOW)).toBe(
      [
        "BEGIN:VCALENDAR",
        "VERSION:2.0",
        "PRODID:-//Corvanta//Meetings//EN",
        "CALSCALE:GREGORIAN",
        "BEGIN:VEVENT",
        "UID:m1@corvanta",
        "DTSTAMP:20260301T080910Z",
        "DTSTART:20260310T120000Z",
        "DTEND:20260310T123000Z",
        "SUMMARY:Plan",
        "DESCRIPTION:Agenda",
        "BEGIN:VALARM",
        "ACTION:DISPLAY",
        "TRIGGER:-PT15M",
        "DESCRIPTION:Plan",
        "END:VALARM",
        "END:VEVENT",
        "END:VCALENDAR",
      ].join("\r\n"),
    );
  });

  it.each([
    [1440, "TRIGGER:-P1D"],
    [2880, "TRIGGER:-P2D"],
    [60, "TRIGGER:-PT60M"],
    [0, null],
  ])("reminder %i minutes", (min, trigger) => {
    const text = meetingIcs(m(), min, NOW);
    if (trigger) expect(text.split("\r\n")).toContain(trigger);
    else expect(text).not.toContain("VALARM");
  });

  it.each([
    ["semicolon and comma", "a;b,c", "a\\;b\\,c"],
    ["backslash", "a\\b", "a\\\\b"],
    ["LF", "a\nb", "a\\nb"],
    ["CR LF", "a\r\nb", "a\\nb"],
    ["bare CR", "a\rb", "a\\nb"],
  ])("escapes %s", (_n, input, out) => {
    expect(escapeIcsText(input)).toBe(out);
  });

  it("keeps a title with a CR from adding properties of its own", () => {
    const lines = meetingIcs(m({ title: "Hi\rATTENDEE:mailto:x@evil" }), 0, NOW).split("\r\n");
    expect(lines.filter((l) => l.startsWith("ATTENDEE"))).toEqual([]);
    expect(lines.every((l) => !l.includes("\r") && !l.includes("\n"))).toBe(true);
  });

  it("folds lines over 75 octets without splitting a UTF-8 sequence", () => {
    const enc = new TextEncoder();
    for (const title of ["x".repeat(200), "é".repeat(100), "a" + "😀".repeat(40)]) {
      const text = meetingIcs(m({ title }), 0, NOW);
      const physical = text.split("\r\n");
      expect(physical.every((l) => enc.encode(l).length <= 75)).toBe(true);
      expect(physical.every((l) => !l.includes("\uFFFD"))).toBe(true);
      const unfolded = text.replace(/\r\n /g, "");
      expect(unfolded.split("\r\n")).toContain("SUMMARY:" + title);
    }
    expect(foldIcsLine("short")).toBe("short");
  });

  it.each([
    ["Team sync; Q1, planning", "Team_sync_Q1_planning.ics"],
    ["a--b_c", "a--b_c.ics"],
    ["   ", "_.ics"],
    ["", "meeting.ics"],
    ["Café ☕ talk", "Café_talk.ics"],
  ])("file name of %j", (title, name) => {
    expect(icsFileName(title)).toBe(name);
  });

  it("builds the Google Calendar template link", () => {
    const url = new URL(meetingGoogleUrl(m({ description: "  Agenda & notes ", joinCode: "K7M2P4NQ", durationMinutes: 45 })));
    expect(url.origin + url.pathname).toBe("https://calendar.google.com/calendar/render");
    expect(Object.fromEntries(url.searchParams)).toEqual({
      action: "TEMPLATE",
      text: "Plan",
      dates: "20260310T120000Z/20260310T124500Z",
      details: "Agenda & notes\n\nJoin code: K7M2P4NQ",
      location: "Corvanta",
    });
    expect(new URL(meetingGoogleUrl(m())).searchParams.get("details")).toBe("");
  });
});
