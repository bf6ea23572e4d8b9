import { describe, expect, it } from "vitest";
import type { Post, PostStatus } from "./api";
import { cleanTag, drawerEdits, drawerVariant, formOf } from "./drawer";

const stored: Post = {
  id: "p1",
  title: "Launch",
  status: "approved",
  currentVersion: 3,
  campaignId: "c1",
  createdAt: "2031-01-01T00:00:00Z",
  versions: [{ caption: "Hello #launch", hashtags: ["launch"], mediaAssetIds: ["m1", "m2"] }],
  targets: [
    { id: "t1", accountId: "a1", provider: "facebook", status: "pending" },
    { id: "t2", accountId: "a2", provider: "linkedin", status: "pending" },
  ],
} as Post;

describe("which drawer a status opens", () => {
  it.each<[PostStatus, string]>([
    ["draft", "draft"],
    // Approved posts are scheduled from the draft drawer; nothing else offers it.
    ["approved", "draft"],
    ["changes_requested", "draft"],
    ["rejected", "draft"],
    ["pending_approval", "post"],
    ["scheduled", "scheduled"],
    ["publishing", "post"],
    ["published", "published"],
    ["partially_failed", "published"],
    ["failed", "post"],
    ["cancelled", "post"],
  ])("%s → %s", (status, variant) => expect(drawerVariant(status)).toBe(variant));
});

describe("the draft drawer sends only what changed", () => {
  it.each<[string, Partial<ReturnType<typeof formOf>>, unknown]>([
    // Scheduling an untouched approved post must not save: a save would void the approval.
    ["nothing", {}, null],
    ["accounts ticked in another order", { accountIds: ["a2", "a1"] }, null],
    ["a blank title (empty texts are left out)", { title: "  " }, null],
    ["the title", { title: " Launch day " }, { title: "Launch day" }],
    ["media in another order (the order is published)", { mediaAssetIds: ["m2", "m1"] }, { mediaAssetIds: ["m2", "m1"] }],
    ["no campaign", { campaignId: "" }, { campaignId: null }],
    ["another network", { accountIds: ["a1", "a3"] }, { accountIds: ["a1", "a3"] }],
    ["a tag and the caption", { caption: "Hi", hashtags: ["launch", "spring"] }, { caption: "Hi", hashtags: ["launch", "spring"] }],
  ])("%s", (_, change, want) => expect(drawerEdits(stored, { ...formOf(stored), ...change })).toEqual(want));
});

describe("tags as typed", () => {
  it.each([
    ["  #spring ", "spring"],
    ["##sale", "sale"],
    ["#", ""],
    ["   ", ""],
    ["Frühling", "Frühling"],
  ])("%j → %j", (typed, tag) => expect(cleanTag(typed)).toBe(tag));
});
