import { describe, expect, it } from "vitest";
import { routeNotification, type RouteContext } from "./notifications-routing";

const ctx: RouteContext = {
  organisationId: "org-a",
  memberOrganisationIds: ["org-a", "org-b"],
  isDirectChannel: (id) => id === "dm-1",
};

describe("notification routing", () => {
  it.each([
    { link: "/organisations/org-a/hrms/leaves", type: "", view: "hrms", params: { hrmsTab: "leaves" } },
    { link: "/organisations/org-a/foo", type: "payslip", view: "my-payroll" },
    { link: "/organisations/org-a/home/", type: "", view: "home" },
    { link: "", type: "employee", view: "home" },
    { link: "/company-policy/pa1", type: "", view: "company-policy", params: { policyAssignmentId: "pa1" } },
    { link: "/channels/ch-1", type: "message", view: "channel", params: { channelId: "ch-1" } },
    { link: "/channels/ch-1", type: "direct-message", view: "dm", params: { channelId: "ch-1" } },
    { link: "/channels/dm-1", type: "message", view: "dm", params: { channelId: "dm-1" } },
    { link: "/canvases/cv", type: "", view: "canvas-board", params: { canvasId: "cv" } },
    { link: "/meetings/m1", type: "", view: "meeting", params: { meetingId: "m1" } },
    { link: "", type: "meeting", view: "meeting" },
    { link: "/projects/p1/tasks/t1", type: "", view: "my-tasks", params: { projectId: "p1", taskId: "t1" } },
    { link: "/projects/p1/qa/b1", type: "", view: "qa", params: { projectId: "p1", qaBugId: "b1" } },
    { link: "/projects/p1/qa/b1", type: "task", view: "my-tasks" },
    { link: "/projects/p1", type: "", view: "project", params: { projectId: "p1" } },
    { link: "", type: "approval", view: "project" },
    { link: "/drive/files/f1", type: "", view: "files" },
    { link: "", type: "ticket", view: "help", params: { helpTab: "tickets" } },
    { link: "/organisations/org-a/settings/security", type: "", view: "settings", params: { settingsSection: "security" } },
    { link: "/organisations/org-a/my-leaves", type: "", view: "my-leaves" },
    { link: "/organisations/org-a/hrms", type: "", view: "hrms", params: { hrmsTab: "overview" } },
    { link: "", type: "hrms", view: "hrms", params: { hrmsTab: "overview" } },
    { link: "", type: "interview-session", view: "interview" },
    { link: "", type: "ai-summary", view: "ai" },
  ])("$link / $type opens $view", ({ link, type, view, params }) => {
    expect(routeNotification({ link, resourceType: type }, ctx)).toEqual({ view, ...(params ? { params } : {}) });
  });

  it.each([
    { link: "/somewhere/else", type: "mystery" },
    { link: "", type: "" },
  ])("leaves $link / $type unrouted", ({ link, type }) => {
    expect(routeNotification({ link, resourceType: type }, ctx)).toBeNull();
  });

  it.each([
    { name: "member organisation", link: "/organisations/org-b/hrms/leaves", switchTo: "org-b" },
    { name: "organisation the user is not in", link: "/organisations/org-x/hrms/leaves", switchTo: undefined },
    { name: "selected organisation", link: "/organisations/org-a/hrms/leaves", switchTo: undefined },
  ])("a link into a $name switches only when the user belongs to it", ({ link, switchTo }) => {
    const route = routeNotification({ link }, ctx)!;
    expect(route.view).toBe("hrms");
    expect(route.switchOrganisation).toBe(switchTo);
  });
});
