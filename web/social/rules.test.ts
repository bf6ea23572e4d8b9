import { afterEach, describe, expect, it, vi } from "vitest";
import { hasAreaPermission, type MemberContext } from "@/api/permissions";
import { offeredActions, POST_ACTIONS } from "./actions";
import { mayAct, shownSection, sectionsOf, visibleMenu, NO_PERMISSION } from "./access";
import type { Account, MediaAsset, Post, PostStatus } from "./api";
import { loadAllPosts } from "./all-posts";
import { campaignProgress, campaignState, daysLeft, timeline } from "./campaigns";
import { captionLimit, checkLine, hashtagsOf, offeredPlatforms, pickMedia, postBody, scheduleInstant, toggleNetwork, EMPTY_DRAFT } from "./compose";
import { accountHealth, avatarGradient, compactCount, copyOf, displayTitle, initials, relativeTime } from "./format";
import { ideaTitles } from "./ideas";
import { CATALOGUE, connectOffer } from "./catalogue";
import { loadThumbnail, mediaKind, mediaSize, shareUrl } from "./media";

const member = (...permissions: string[]): MemberContext => ({
  id: "m",
  organisationId: "o",
  permissions,
  dataScopes: [],
  isSuperAdmin: false,
  roleName: "r",
  roleCategory: "managerial",
});
const DAY = 86_400_000;

describe("permissions", () => {
  it.each([
    // grants, permission, menu test, action test
    [["social.post.*"], "social.post.view", true, false],
    [["social.post.*"], "social.post.approve", true, false],
    [["social.*"], "social.post.approve", true, true],
    [["*"], "social.account.manage", true, true],
    [["social.post.view"], "social.post.view", true, true],
    [["social.po*"], "social.post.view", false, false],
    [["social.postal.*"], "social.post.view", false, false],
    [["social.post"], "social.post.view", false, false],
  ])("%j for %s: menu %s, action %s", (grants, wanted, menu, action) => {
    expect(hasAreaPermission(member(...grants), wanted)).toBe(menu);
    expect(mayAct(member(...grants), wanted)).toBe(action);
  });

  it("lists the content group for a post-only member and falls back to the first listed section", () => {
    const menu = visibleMenu(member("social.access", "social.post.*"));
    expect(sectionsOf(menu).map((s) => s.id)).toEqual(["calendar", "posts", "compose", "drafts", "scheduled", "published", "approvals"]);
    expect(shownSection(menu, "overview")).toBe("calendar");
    expect(shownSection(menu, "drafts")).toBe("drafts");
    expect(shownSection(visibleMenu(member("social.access")), "overview")).toBeNull();
    expect(NO_PERMISSION).toBe("You do not have permission to view the Social Engine.");
  });
});

describe("post actions", () => {
  const statuses: PostStatus[] = [
    "draft",
    "pending_approval",
    "approved",
    "changes_requested",
    "rejected",
    "scheduled",
    "publishing",
    "published",
    "failed",
    "partially_failed",
    "cancelled",
  ];
  const all = (p: string) => mayAct(member("social.*"), p);
  it.each([
    ["draft", ["submit", "edit", "delete", "duplicate"]],
    ["approved", ["publish", "edit", "delete", "duplicate"]],
    ["scheduled", ["publish", "cancel", "edit", "delete", "duplicate"]],
    ["publishing", ["cancel", "duplicate"]],
    ["published", ["delete", "duplicate"]],
    ["partially_failed", ["publish", "edit", "delete", "duplicate"]],
    ["cancelled", ["delete", "duplicate"]],
  ] as const)("a %s post offers %j", (status, ids) => {
    expect(offeredActions(status, all).map((a) => a.id)).toEqual(ids);
  });
  it("offers the social.post.* member nothing at all", () => {
    const may = (p: string) => mayAct(member("social.access", "social.post.*"), p);
    for (const s of statuses) expect(offeredActions(s, may)).toEqual([]);
  });
  it("needs team management besides edit for a scheduled post", () => {
    const editor = (p: string) => mayAct(member("social.post.edit"), p);
    expect(offeredActions("scheduled", editor).map((a) => a.id)).toEqual([]);
    expect(offeredActions("draft", editor).map((a) => a.id)).toEqual(["edit"]);
    expect(POST_ACTIONS.map((a) => a.label)).toEqual(["Submit for approval", "Publish now", "Cancel schedule", "Edit", "Delete", "Duplicate"]);
  });
});

const acct = (id: string, provider: string, max?: number): Account => ({
  id,
  provider,
  displayName: id,
  status: "active",
  capabilities: max ? { maxCaptionLength: max } : null,
});
const ACCOUNTS = [
  acct("fb1", "facebook", 63206),
  acct("fb2", "facebook", 63206),
  acct("li", "linkedin", 3000),
  acct("x", "x", 280),
  acct("ig", "instagram", 2200),
];

describe("composer", () => {
  it.each([
    ["the same tag twice and once in another case", "Go #Launch now #launch #Launch", ["Launch", "launch"]],
    ["Devanagari with its vowel signs", "नमस्ते #दिवाली की शुभकामनाएँ #शुभकामनाएँ", ["दिवाली", "शुभकामनाएँ"]],
    ["a lone #", "# and #! and #_ok", ["_ok"]],
    ["digits and punctuation after", "#2026, #web3.", ["2026", "web3"]],
  ])("hashtags: %s", (_, caption, tags) => {
    expect(hashtagsOf(caption)).toEqual(tags);
  });

  it.each([
    [[], 3000],
    [["fb1"], 3000],
    [["fb1", "ig"], 2200],
    [["li", "x", "ig"], 280],
  ])("caption limit of %j is %i", (selected, limit) => {
    expect(captionLimit(ACCOUNTS, selected)).toBe(limit);
  });

  it("a network chip selects both of its accounts, then deselects both", () => {
    const once = toggleNetwork(["li"], ACCOUNTS, "facebook");
    expect(once).toEqual(["li", "fb1", "fb2"]);
    expect(toggleNetwork(once, ACCOUNTS, "facebook")).toEqual(["li"]);
    expect(toggleNetwork(["fb2"], ACCOUNTS, "facebook")).toEqual(["fb2", "fb1"]);
    expect(toggleNetwork(["li"], ACCOUNTS, "youtube")).toEqual(["li"]);
  });

  it("offers networks in the fixed order when connected or configured", () => {
    const providers = [
      { provider: "threads", configured: true },
      { provider: "youtube", configured: false },
      { provider: "x", configured: true },
    ];
    expect(offeredPlatforms([acct("a", "linkedin"), acct("b", "facebook")], providers)).toEqual(["facebook", "linkedin", "x", "threads"]);
  });

  it("keeps at most ten media in the order picked", () => {
    let picked: string[] = [];
    for (const id of ["c", "a", "b"]) picked = pickMedia(picked, id);
    expect(picked).toEqual(["c", "a", "b"]);
    expect(pickMedia(picked, "a")).toEqual(["c", "b"]);
    const ten = Array.from({ length: 10 }, (_, i) => `m${i}`);
    expect(pickMedia(ten, "extra")).toEqual(ten);
  });

  it("reads the picked time in the display zone, not the machine's", () => {
    // Whatever zone the machine is in, 09:30 in Kolkata is 04:00 UTC.
    expect(scheduleInstant("2027-03-10T09:30", "Asia/Kolkata")).toBe("2027-03-10T04:00:00.000Z");
    expect(scheduleInstant("2027-07-01T09:30", "America/New_York")).toBe("2027-07-01T13:30:00.000Z");
    expect(scheduleInstant("", "Asia/Kolkata")).toBeNull();
    const body = postBody({ ...EMPTY_DRAFT, caption: "Hi #x", title: "  ", accountIds: ["li"], scheduleLocal: "2027-03-10T09:30" }, "Asia/Kolkata");
    expect(body).toEqual({
      caption: "Hi #x",
      hashtags: ["x"],
      mediaAssetIds: [],
      platformVariants: {},
      accountIds: ["li"],
      scheduledAt: "2027-03-10T04:00:00.000Z",
      timezone: "Asia/Kolkata",
    });
  });

  it("lists a validation as network, name and outcome", () => {
    expect(checkLine({ targetId: "t", provider: "x", displayName: "Northwind", ok: false, errors: ["Expired", "Too long"] })).toBe(
      "X (Twitter) · Northwind: Expired; Too long",
    );
    expect(checkLine({ targetId: "t", provider: "facebook", displayName: "Page", ok: true, errors: [] })).toBe("Facebook · Page: Ready to publish");
  });
});

describe("formats", () => {
  const now = Date.parse("2026-06-01T12:00:00Z");
  it.each([
    [now - 10_000, "1 min ago"],
    [now - 5 * 60_000, "5 mins ago"],
    [now - 60 * 60_000, "1 hour ago"],
    [now - 5 * 3600_000, "5 hours ago"],
    [now - 36 * 3600_000, "2 days ago"],
  ])("relative time of %i", (t, text) => expect(relativeTime(t, now)).toBe(text));
  it.each([
    [999, "999"],
    [1500, "1.5K"],
    [2_345_678, "2.3M"],
  ])("compact %i", (n, text) => expect(compactCount(n)).toBe(text));
  it("draws initials and a hue from the name", () => {
    expect([initials("Northwind Labs HQ"), initials(""), initials("x")]).toEqual(["NL", "?", "X"]);
    // "ab": (97 × 31 + 98) mod 997 = 114 → 114 mod 8 = 2 → hue 160
    expect(avatarGradient("ab")).toBe("linear-gradient(135deg, hsl(160 70% 55%), hsl(200 70% 45%))");
  });
  it("names a post and its copy by title, else caption", () => {
    const p = (title: string | null, caption: string): Post => ({
      id: "p",
      title,
      status: "draft",
      currentVersion: 1,
      createdAt: "",
      versions: [{ caption }],
      targets: [],
    });
    expect(displayTitle(p(null, "x".repeat(80)))).toHaveLength(60);
    expect(displayTitle(p(null, ""))).toBe("Untitled post");
    expect(copyOf(p(null, "y".repeat(80))).title).toBe(`${"y".repeat(50)} (copy)`);
    expect(copyOf(p(null, "")).title).toBe("Post (copy)");
  });
  it.each([
    ["active", null, "Connected"],
    ["token_expired", null, "Re-auth Needed"],
    ["error", "Please re-auth", "Re-auth Needed"],
    ["error", "Revoked", "Connection Error"],
  ])("account %s (%s) reads %s", (status, statusReason, text) => expect(accountHealth({ status, statusReason })).toBe(text));
});

describe("campaigns", () => {
  const now = Date.parse("2026-06-15T12:00:00Z");
  const iso = (days: number) => new Date(now + days * DAY).toISOString();
  it.each([
    [{ status: "active", startDate: iso(5), endDate: iso(20) }, "upcoming", 0],
    [{ status: "completed", startDate: iso(5), endDate: iso(20) }, "completed", 100],
    [{ status: "archived", startDate: null, endDate: null }, "completed", 100],
    [{ status: "paused", startDate: iso(-5), endDate: iso(5) }, "paused", 50],
    [{ status: "active", startDate: iso(-10), endDate: iso(-1) }, "active", 100],
    [{ status: "active", startDate: iso(-1), endDate: null }, "active", 0],
  ] as const)("%j is %s at %i %%", (c, state, progress) => {
    expect(campaignState(c, now)).toBe(state);
    expect(campaignProgress(c, now)).toBe(progress);
  });
  it("counts any part of a day as a day left", () => {
    expect(daysLeft(iso(2.1), now)).toBe(3);
    expect(daysLeft(null, now)).toBeNull();
  });
  it("lays the timeline out over the campaigns with margins, weekly columns and minimum widths", () => {
    const t = timeline(
      [
        { id: "a", name: "A", startDate: iso(0), endDate: iso(28) },
        { id: "b", name: "B", startDate: iso(10), endDate: iso(10.2) },
        { id: "c", name: "C", startDate: null, endDate: null },
      ],
      now,
    );
    expect([t.start, t.end]).toEqual([now - 3 * DAY, now + 31 * DAY]);
    expect(t.columns).toHaveLength(5);
    const [a, b, c] = t.bars;
    expect(a!.left).toBeCloseTo((3 / 34) * 100);
    expect(a!.width).toBeCloseTo((28 / 34) * 100);
    expect(b!.width).toBe(4);
    // Without a start: 3 days × its position after the range's start, a week long.
    expect(c!.left).toBeCloseTo((6 / 34) * 100);
    expect(c!.width).toBeCloseTo((7 / 34) * 100);
    expect(t.bars.map((x) => x.colour)).toEqual(["#6366f1", "#f97316", "#10b981"]);
  });
  it("keeps an empty or short range at least 14 days and 2 columns", () => {
    const t = timeline([], now);
    expect(t.end - t.start).toBe(34 * DAY);
    const short = timeline([{ id: "a", name: "A", startDate: iso(0), endDate: iso(1) }], now);
    expect(short.end - short.start).toBe(14 * DAY);
    expect(short.columns).toHaveLength(2);
  });
});

describe("ideas", () => {
  it("turns five usable lines into three ideas, skipping short ones and list marks", () => {
    const text = [
      "Ideas:",
      "1. Behind the scenes of sprint planning",
      "2) Recap",
      "- Customer spotlight story",
      "* Five shortcuts we love",
      "3. Poll on the next integration",
      "  - A sixth usable idea line",
    ].join("\n");
    expect(ideaTitles(text)).toEqual(["Behind the scenes of sprint planning", "Customer spotlight story", "Five shortcuts we love"]);
    expect(ideaTitles(`- ${"z".repeat(200)}`)[0]).toHaveLength(120);
  });
});

describe("media", () => {
  const asset = (name: string, mimeType: string, size = 1000): MediaAsset => ({ id: name, fileId: `f-${name}`, name, mimeType, size, createdAt: "" });
  it.each([
    ["hero.png", "image/png", "image"],
    ["Homepage-DESIGN.png", "image/png", "design"],
    ["logo.psd.jpg", "image/jpeg", "design"],
    ["teaser.mp4", "video/mp4", "video"],
    ["jingle.mp3", "audio/mpeg", "audio"],
    ["brief.pdf", "application/pdf", "document"],
  ])("%s is %s", (name, type, kind) => expect(mediaKind(asset(name, type))).toBe(kind));
  it.each([
    [512, "0.5 KB"],
    [1_048_576, "1.0 MB"],
    [5_500_000, "5.2 MB"],
    [1_073_741_824, "1.0 GB"],
  ])("%i bytes read %s", (n, text) => expect(mediaSize(n)).toBe(text));
  it("shares the web app's address of the file", () => {
    expect(shareUrl("https://app.example.com/", "f 1")).toBe("https://app.example.com/files/f%201/download");
  });

  describe("thumbnail", () => {
    afterEach(() => void vi.useRealTimers());
    const blob = new Blob(["x"]);
    it.each([
      ["answers at once", 0, "image/png", 10, 1, "thumb"],
      ["answers on the second retry", 2, "image/png", 10, 3, "thumb"],
      ["falls back to the whole image", 3, "image/png", 10, 3, "whole"],
      ["gives up on a large image", 3, "image/png", 26_214_401, 3, "error"],
      ["gives up on a video", 3, "video/mp4", 10, 3, "error"],
    ])("%s", async (_, failures, type, size, asked, outcome) => {
      vi.useFakeTimers();
      const times: number[] = [];
      const start = Date.now();
      let n = 0;
      const thumbnail = vi.fn(async () => {
        times.push(Date.now() - start);
        if (n++ < failures) throw new Error("404");
        return blob;
      });
      const whole = vi.fn(async () => new Blob(["whole"]));
      const got = loadThumbnail(asset("a", type, size), { thumbnail, whole }).then(
        (b) => (b === blob ? "thumb" : "whole"),
        () => "error",
      );
      await vi.runAllTimersAsync();
      expect(await got).toBe(outcome);
      expect(times).toEqual([0, 2500, 7500].slice(0, asked));
      expect(whole).toHaveBeenCalledTimes(outcome === "whole" ? 1 : 0);
    });
  });
});

describe("all pages of posts", () => {
  it("follows the cursor until a short page, and stops after 25 pages", async () => {
    const posts = Array.from({ length: 450 }, (_, i) => ({ id: `p${i}` }) as Post);
    const asked: Array<string | undefined> = [];
    const page = async (take: number, cursor?: string) => {
      asked.push(cursor);
      const from = cursor ? posts.findIndex((p) => p.id === cursor) + 1 : 0;
      return posts.slice(from, from + take);
    };
    expect((await loadAllPosts(page)).length).toBe(450);
    expect(asked).toEqual([undefined, "p199", "p399"]);
    let calls = 0;
    const endless = async () => (calls++, Array.from({ length: 200 }, (_, i) => ({ id: `${calls}-${i}` }) as Post));
    expect((await loadAllPosts(endless)).length).toBe(5000);
    expect(calls).toBe(25);
  });
});

describe("platform catalogue", () => {
  const providers = [
    { provider: "facebook", configured: true },
    { provider: "youtube", configured: false },
  ];
  it.each([
    ["facebook", true, "Connect with Facebook"],
    ["youtube", false, "YouTube OAuth is not configured on this deployment."],
    ["google-business", false, "Google Business connection is coming soon."],
  ])("%s offers %s: %s", (provider, connect, text) => {
    expect(
      connectOffer(
        CATALOGUE.find((e) => e.provider === provider)!,
        providers,
      ),
    ).toEqual({ connect, text });
  });
});
