import { describe, expect, it } from "vitest";
import type { Approval, Post } from "./api";
import { approvalRows, bulkResult, mergeApprovals, NO_FILTERS } from "./approvals";

const post = (id: string, p: Partial<Post> = {}): Post => ({
  id,
  status: "pending_approval",
  currentVersion: 1,
  createdAt: "",
  versions: [{ caption: `caption of ${id}` }],
  targets: [],
  ...p,
});
const approval = (id: string, status: Approval["status"], createdAt: string, p: Post): Approval => ({
  id,
  postId: p.id,
  post: p,
  status,
  version: 1,
  createdAt,
});

const A = approval(
  "a",
  "pending",
  "2026-01-03",
  post("p1", { ownerId: "u1", targets: [{ id: "t", accountId: "x", provider: "linkedin", status: "pending" }] }),
);
const B = approval("b", "approved", "2026-01-01", post("p2", { ownerId: "u2", campaignId: "c1", title: "Launch day" }));
const C = approval("c", "rejected", "2026-01-02", post("p3", { reviewerId: "r1" }));

describe("approval rows", () => {
  it("merges the queue and the history without listing one approval twice", () => {
    const merged = mergeApprovals([A], [B, { ...A, status: "pending" }, C]);
    expect(merged.map((a) => a.id)).toEqual(["a", "b", "c"]);
  });
  it.each([
    ["all, newest first", "all", NO_FILTERS, true, ["a", "c", "b"]],
    ["all, oldest first", "all", NO_FILTERS, false, ["b", "c", "a"]],
    ["one tab", "approved", NO_FILTERS, true, ["b"]],
    ["network", "all", { ...NO_FILTERS, network: "linkedin" }, true, ["a"]],
    ["campaign", "all", { ...NO_FILTERS, campaign: "c1" }, true, ["b"]],
    ["creator", "all", { ...NO_FILTERS, creator: "u2" }, true, ["b"]],
    ["approver from the post", "all", { ...NO_FILTERS, approver: "r1" }, true, ["c"]],
    ["search in title", "all", { ...NO_FILTERS, search: "LAUNCH" }, true, ["b"]],
    ["search in caption", "all", { ...NO_FILTERS, search: "caption of p3" }, true, ["c"]],
  ] as const)("%s", (_, tab, filters, newest, ids) => {
    expect(approvalRows([A, B, C], tab, filters, newest).map((a) => a.id)).toEqual(ids);
  });
  it("reports a bulk decision by what failed", () => {
    const ok = { status: "fulfilled", value: 1 } as const;
    const bad = { status: "rejected", reason: new Error("409") } as const;
    expect(bulkResult([ok, ok])).toEqual({ ok: true, text: "2 post(s) updated" });
    expect(bulkResult([ok, bad])).toEqual({ ok: false, text: "1 action(s) failed" });
  });
});
