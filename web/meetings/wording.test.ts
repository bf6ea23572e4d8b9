import { describe, expect, it } from "vitest";
import { busyText, fileSize, instantTitle, parseEmails, personLabel, searchPeople, summarySource } from "./wording";

describe("meeting wording", () => {
  it.each([
    [{ userId: "a", designation: "Designer", roleName: "owner" }, "Designer"],
    [{ userId: "a", roleName: "owner" }, "super admin"],
    [{ userId: "a", roleName: "hr_manager" }, "hr manager"],
    [{ userId: "a" }, ""],
  ])("label %#", (p, label) => expect(personLabel(p)).toBe(label));

  it("searches names, e-mails and labels, 30 at most", () => {
    const people = Array.from({ length: 40 }, (_, i) => ({
      userId: "u" + i,
      firstName: "P" + i,
      email: `p${i}@x.io`,
      roleName: i === 3 ? "project_lead" : "member",
    }));
    expect(searchPeople(people, "").length).toBe(30);
    expect(searchPeople(people, "project lead").map((p) => p.userId)).toEqual(["u3"]);
    expect(searchPeople(people, "P39@").map((p) => p.userId)).toEqual(["u39"]);
  });

  it("names busy people as you, by name, or a member", () => {
    expect(busyText(["me", "h", "x", "h"], "me", [{ userId: "h", firstName: "Hana", lastName: "Sato" }])).toBe("Busy at this time: you, Hana Sato, a member");
    expect(busyText([], "me", [])).toBeNull();
  });

  it("splits guest e-mails", () => {
    expect(parseEmails(" A@x.io, b@y.io;;\n a@x.io  c@z.io ")).toEqual(["a@x.io", "b@y.io", "c@z.io"]);
  });

  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1536, "2 KB"],
    [1024 ** 2 * 1.25, "1.3 MB"],
    [1024 ** 3 * 2.5, "2.50 GB"],
  ])("size %d", (n, text) => expect(fileSize(n)).toBe(text));

  it("titles the instant meeting and builds the summary source", () => {
    expect([instantTitle("Ada", true), instantTitle("", true), instantTitle(null, false)]).toEqual(["Ada's meeting", "My's meeting", "Instant meeting"]);
    const names: Record<string, string> = { u1: "Ada Lindqvist" };
    expect(
      summarySource(
        "Retro",
        [
          { userId: "u1", text: "Ship" },
          { userId: "u2", speaker: "Milo", text: "Notes" },
          { userId: "u3", text: "?" },
        ],
        (id) => names[id],
      ),
    ).toBe("Meeting: Retro\n\nTranscript:\nAda Lindqvist: Ship\nMilo: Notes\nu3: ?");
  });
});
