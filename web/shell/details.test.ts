import { describe, expect, it } from "vitest";
import { dateText, isClientRole, meetingStatusText, presentParticipants, progressText, projectStatusText, recordingText } from "./details";

describe("project details", () => {
  it.each([
    ["on_hold", "on hold"],
    ["in_client_review", "in client_review"],
    ["active", "active"],
    [null, ""],
  ])("status %s → %s", (status, want) => expect(projectStatusText(status)).toBe(want));

  it.each<[Array<{ id: string; status?: string }> | null, string]>([
    [null, "No tasks"],
    [[], "No tasks"],
    [
      [
        { id: "1", status: "done" },
        { id: "2", status: "todo" },
        { id: "3", status: "in_review" },
      ],
      "1/3 tasks done",
    ],
    [[{ id: "1", status: "done" }], "1/1 tasks done"],
  ])("progress of %j", (tasks, want) => expect(progressText(tasks)).toBe(want));

  it.each([
    ["Client", true],
    ["External auditor", true],
    ["client-viewer", true],
    ["Member", false],
    [null, false],
  ])("role %s is a client: %s", (role, want) => expect(isClientRole(role)).toBe(want));
});

describe("meeting details", () => {
  it("lists only participants who have not left and names the recording state", () => {
    const m = {
      id: "m",
      isRecording: true,
      participants: [{ userId: "a" }, { userId: "b", leftAt: "2024-01-01T10:00:00Z" }, { guestName: "Guest", leftAt: null }],
    };
    expect(presentParticipants(m).map((p) => p.userId ?? p.guestName)).toEqual(["a", "Guest"]);
    expect(recordingText(m)).toBe("Recording");
    // Every underscore, where a project's status shows only its first as a blank.
    expect(["in_progress", "waiting_for_host_start", "ended"].map(meetingStatusText)).toEqual(["in progress", "waiting for host start", "ended"]);
    expect(recordingText({ id: "x" })).toBe("Off");
  });

  it.each([[null], [""], ["not a date"]])("an unreadable date %j shows nothing", (v) => expect(dateText(v)).toBe(""));
});
