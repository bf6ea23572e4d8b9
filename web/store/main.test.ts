// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { resetPersistedForTests } from "@/native/db/persisted";
import { setActiveOrganisation } from "@/api/active-org";
import { useMainStore, resetMainStore, clampRightPanelWidth, clampSidebarWidth } from "./main";

const s = () => useMainStore.getState();
beforeEach(() => {
  localStorage.clear();
  resetPersistedForTests();
  resetMainStore();
});

describe("setActiveView", () => {
  it("resets hrmsTab on every visit but keeps the last emailTab", () => {
    s().setActiveView("hrms");
    expect(s().hrmsTab).toBe("overview");
    s().setHrmsTab("leave");
    s().setActiveView("home");
    s().setActiveView("hrms");
    expect(s().hrmsTab).toBe("overview");

    s().setActiveView("email", { emailTab: "sent" });
    s().setActiveView("home");
    expect(s().emailTab).toBeNull();
    s().setEmailTab("drafts");
    s().setActiveView("email");
    expect(s().emailTab).toBe("drafts");
  });

  it("moves the foreground call to held calls and brings it back on clear", () => {
    s().setActiveView("meeting", { meetingId: "m1" });
    s().setActiveView("voice", { meetingId: "v2" });
    expect(s()).toMatchObject({ activeMeetingId: "v2", activeCallKind: "voice", heldCalls: [{ meetingId: "m1", kind: "meeting" }] });
    s().setActiveView("meeting", { meetingId: "m1" });
    expect(s().heldCalls).toEqual([{ meetingId: "v2", kind: "voice" }]);
    s().clearActiveCall();
    expect(s()).toMatchObject({ activeMeetingId: "v2", activeCallKind: "voice", heldCalls: [] });
  });

  it("keeps the canvas only while on canvas pages and sets pending items from params", () => {
    s().setActiveView("canvas-board", { canvasId: "c1", commentId: "k1" });
    expect(s()).toMatchObject({ activeCanvasId: "c1", pendingCanvasCommentId: "k1" });
    s().setActiveView("canvas");
    expect(s()).toMatchObject({ activeCanvasId: "c1", pendingCanvasCommentId: null });
    s().setActiveView("files");
    expect(s().activeCanvasId).toBeNull();
  });

  it("clears the unread count of the opened channel", () => {
    s().incrementChannelUnread("a");
    s().incrementChannelUnread("b");
    s().setActiveView("channel", { channelId: "a" });
    expect(s().unreadByChannel).toEqual({ b: 1 });
  });
});

it("clearChannelUnread without a count keeps the same map", () => {
  const before = s().unreadByChannel;
  s().clearChannelUnread("nope");
  expect(s().unreadByChannel).toBe(before);
});

it("setOrganisation keeps emailTab and growthTab but clears socialTab and reads the workspace", async () => {
  localStorage.setItem("corvanta:o2:activeWorkspace", "w9");
  s().setActiveView("social", { socialTab: "inbox" });
  s().setEmailTab("sent");
  s().setGrowthTab("companies");
  s().setOrganisation("o2");
  expect(s()).toMatchObject({ socialTab: null, emailTab: "sent", growthTab: "companies", activeView: "home" });
  await vi.waitFor(() => expect(s().activeWorkspaceId).toBe("w9"));
});

it("keeps the chosen workspace per organisation", async () => {
  const select = (id: string) => {
    setActiveOrganisation(id);
    s().setOrganisation(id);
  };
  select("o1");
  s().setActiveWorkspace("w1");
  select("o2");
  select("o1");
  expect(s().activeWorkspaceId).toBeNull();
  await vi.waitFor(() => expect(s().activeWorkspaceId).toBe("w1"));
});

it("resumeCall swaps the foreground call with a held one", () => {
  s().setActiveView("meeting", { meetingId: "m1" });
  s().holdActiveCall();
  s().setActiveView("meeting", { meetingId: "m2" });
  s().resumeCall("m1");
  expect(s()).toMatchObject({ activeMeetingId: "m1", heldCalls: [{ meetingId: "m2", kind: "meeting" }] });
  s().resumeCall("not-held");
  expect(s().activeMeetingId).toBe("m1");
});

it.each([
  [1000, 100, 180, 220],
  [1000, 1000, 250, 250],
  [2000, 1000, 360, 420],
])("width clamps at window %i for %i → sidebar %i, panel %i", (w, v, side, panel) => {
  expect(clampSidebarWidth(v, w)).toBe(side);
  expect(clampRightPanelWidth(v, w)).toBe(panel);
});

it("widths follow the window until set by hand, then are only kept within bounds", () => {
  const at = (w: number) => {
    Object.defineProperty(window, "innerWidth", { value: w, configurable: true });
    s().fitWidthsToWindow();
  };
  try {
    at(1200);
    expect([s().sidebarWidth, s().rightPanelWidth]).toEqual([216, 216]);
    at(1920);
    expect([s().sidebarWidth, s().rightPanelWidth]).toEqual([288, 320]);
    s().setRightPanelWidth(400);
    at(1200);
    expect([s().sidebarWidth, s().rightPanelWidth]).toEqual([216, 300]);
    at(1920);
    expect(s().rightPanelWidth).toBe(300);
  } finally {
    at(1024);
  }
});

it("notification toasts replace by id", () => {
  s().addNotificationToast({ id: "n", title: "a" });
  s().addNotificationToast({ id: "n", title: "b" });
  s().addNotificationToast({ title: "c" });
  expect(s().notificationToasts.map((t) => t.title)).toEqual(["b", "c"]);
});
