import { expect, it } from "vitest";
import { resolveDeepLinks } from "./deep-links";

it.each([
  [
    ["corvanta://email/connect?connect=x", "corvanta://code/w1"],
    [
      ["email", { emailTab: "accounts" }],
      ["code-workspace", { codeWorkspaceId: "w1" }],
    ],
  ],
  [["corvanta://code/w1", "corvanta://code/w2"], [["code-workspace", { codeWorkspaceId: "w1" }]]],
  [["corvanta://channel/c%2D1/message/m1?x=1"], [["channel", { channelId: "c-1", messageId: "m1" }]]],
  [["corvanta://project/p1/task/t1"], [["project", { projectId: "p1", taskId: "t1" }]]],
  [["corvanta://project/p1/qa/b1"], [["qa", { projectId: "p1", qaBugId: "b1" }]]],
  [["corvanta://canvas/c1/comment/k1#top"], [["canvas-board", { canvasId: "c1", commentId: "k1" }]]],
  [["corvanta://code/..%2F..%2Fauth", "corvanta://code/ok"], [["code-workspace", { codeWorkspaceId: "ok" }]]],
  [["corvanta://code/%E0%A4%A"], []],
  [["https://example.com/other"], []],
])("%j → %j", (links, want) => {
  const got = resolveDeepLinks(links).map((a) => (a.kind === "view" ? [a.view, a.params] : [a.kind, a.token]));
  expect(got).toEqual(want);
});

it.each([
  ["corvanta://social/connect?status=error&reason=invalid_state", "Social account connect failed: the connect session expired — start again."],
  ["corvanta://social/connect?status=error&reason=weird", "Social account connect failed: couldn't finish connecting — please try again."],
  ["corvanta://hrms/integrations?status=error&reason=token%20revoked", "HRMS provider connect failed: token revoked."],
  ["corvanta://hrms/integrations?status=error", "HRMS provider connect failed: couldn't finish connecting — please try again."],
])("%s shows %j", (link, toast) => {
  const [a] = resolveDeepLinks(link);
  expect(a?.kind === "view" && a.errorToast).toBe(toast);
});

it("keeps the connect tokens and opens a guest link", () => {
  const [email] = resolveDeepLinks("corvanta://email/connect?connect=abc");
  expect(email).toMatchObject({ pendingEmailConnect: "abc" });
  const [social] = resolveDeepLinks("corvanta://social/connect?status=select&connect=s1");
  expect(social).toMatchObject({ pendingSocialConnect: "s1", params: { socialTab: "accounts" } });
  const token = "bS0x.1893456000000." + "ab".repeat(32);
  expect(resolveDeepLinks(`https://app.example/join/${token}?ref=mail`)).toEqual([{ kind: "guest", token }]);
  expect(resolveDeepLinks("https://app.example/join/abcdefgh12")).toEqual([]);
});
