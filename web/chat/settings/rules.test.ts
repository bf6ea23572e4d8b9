import { describe, expect, it } from "vitest";
import type { Channel } from "../types";
import { channelPowers, isExternalRole, memberOrder, toggleTicked } from "./rules";

const ch: Channel = {
  id: "c",
  name: "n",
  type: "public",
  createdBy: "o",
  createdAt: "",
  updatedAt: "",
  members: [
    { id: "1", userId: "o", role: "owner" },
    { id: "2", userId: "m", role: "moderator" },
    { id: "3", userId: "u", role: "member" },
  ],
};

describe("channel powers", () => {
  const all = () => true;
  const noManage = (p: string) => p !== "collaboration.channel.manage";
  const noDelete = (p: string) => p !== "collaboration.channel.delete";
  it.each([
    ["owner", "o", all, { manage: true, delete: true, moderate: true }],
    ["owner without delete", "o", noDelete, { manage: true, delete: false, moderate: true }],
    ["owner without manage", "o", noManage, { manage: false, delete: true, moderate: false }],
    ["moderator", "m", all, { manage: true, delete: false, moderate: false }],
    ["member", "u", all, { manage: false, delete: false, moderate: false }],
    ["outsider", "x", all, { manage: false, delete: false, moderate: false }],
  ] as const)("%s", (_n, id, can, want) => expect(channelPowers(ch, id, can)).toEqual(want));
});

describe("settings members", () => {
  it.each([
    [["o", "u"], "u", ["o"]],
    [["o", "u"], "o", ["o", "u"]],
    [["u"], "o", ["u", "o"]],
    [["o"], "m", ["o", "m"]],
  ])("%j toggling %s gives %j (the creator stays)", (ticked, id, want) => expect(toggleTicked(ticked, id, "o")).toEqual(want));

  it.each([
    ["Client", true],
    ["External", true],
    ["external contractor", true],
    ["Member", false],
    [null, false],
  ])("role %j external: %s", (name, want) => expect(isExternalRole(name)).toBe(want));

  it("orders the user first, then by name", () => {
    const names: Record<string, string> = { a: "Zoe", b: "Ann", me: "Mia" };
    expect(memberOrder(["a", "me", "b"], "me", (id) => names[id]!)).toEqual(["me", "b", "a"]);
  });
});
