// The machine sits in India while the organisation works in New York.
process.env.TZ = "Asia/Kolkata";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { applyOrganisationTimeZone } from "@/api/timezone";
import type { Post, PostStatus } from "./api";
import {
  bulkResult,
  contentType,
  createdBy,
  csvName,
  draftPageButtons,
  drawerMetrics,
  inDayRange,
  latestWindows,
  livePostUrl,
  metricChange,
  pageButtons,
  postsCsv,
  rowEngagement,
  type SeriesPoint,
} from "./lists";
import { dailyPoints, networkColours, percentages, seriesByNetwork, totals } from "./analytics";
import { filterConversations, mentionMetrics, replyPrompt, syncResult, NO_FILTER, type Conversation } from "./inbox";

beforeAll(() => applyOrganisationTimeZone("America/New_York"));
afterAll(() => applyOrganisationTimeZone(null));

const MIME: Record<string, string> = { img1: "image/png", img2: "image/jpeg", vid: "video/mp4", doc: "application/pdf" };
const mimeOf = (id: string) => MIME[id];
const withMedia = (...ids: string[]) => ({ versions: [{ mediaAssetIds: ids }] });
const post = (over: Partial<Post>): Post => ({ id: "p", status: "published", currentVersion: 1, createdAt: "2026-01-01T00:00:00Z", ...over });

describe("content type", () => {
  it.each([
    // media, All Posts, elsewhere
    [[], "Text Post", "Text"],
    [["img1"], "Image Post", "Image Post"],
    [["img1", "img2"], "Image Post", "Carousel"],
    [["img1", "vid"], "Video", "Video"],
    [["doc"], "Text Post", "Image Post"],
    [["doc", "img1"], "Image Post", "Carousel"],
  ])("media %j: %s on All Posts, %s elsewhere", (ids, all, other) => {
    expect([contentType(withMedia(...ids), "posts", mimeOf), contentType(withMedia(...ids), "scheduled", mimeOf)]).toEqual([all, other]);
  });
});

describe("page buttons", () => {
  it.each([
    [1, 7, [1, 2, 3, 4, 5, 6, 7]],
    [4, 8, [1, 2, 3, 4, 5, "…", 8]],
    [5, 8, [1, "…", 4, 5, 6, 7, 8]],
    [10, 20, [1, "…", 9, 10, 11, "…", 20]],
    [17, 20, [1, "…", 16, 17, 18, 19, 20]],
    [16, 20, [1, "…", 15, 16, 17, "…", 20]],
  ])("page %i of %i", (page, last, want) => expect(pageButtons(page, last)).toEqual(want));

  it.each([
    [1, 1, [1]],
    [1, 9, [1, 2, "…", 9]],
    [5, 9, [1, "…", 4, 5, 6, "…", 9]],
    [3, 9, [1, 2, 3, 4, "…", 9]],
    [9, 9, [1, "…", 8, 9]],
  ])("drafts: page %i of %i", (page, last, want) => expect(draftPageButtons(page, last)).toEqual(want));
});

describe("bulk results", () => {
  it.each([
    ["update", 3, 0, "3 posts updated"],
    ["update", 1, 0, "1 post updated"],
    ["update", 4, 1, "4 posts updated, 1 failed"],
    ["update", 1, 2, "1 post updated, 2 failed"],
    ["submit-drafts", 2, 0, "2 drafts submitted for approval"],
    ["submit-drafts", 1, 0, "1 draft submitted for approval"],
    ["delete-drafts", 1, 0, "1 draft deleted"],
    ["delete-drafts", 2, 3, "3 failed — check permissions or post status"],
    ["delete-published", 1, 0, "1 post deleted"],
    ["delete-published", 5, 0, "5 posts deleted"],
    ["delete-published", 2, 1, "2 deleted, 1 failed"],
  ] as const)("%s %i ok %i failed: %s", (kind, ok, failed, text) => expect(bulkResult(kind, ok, failed)).toBe(text));
});

describe("date ranges", () => {
  const range = { from: "2026-03-10", to: "2026-03-10" };
  it.each([
    // instant, device's days (India), display zone's days (New York)
    ["2026-03-09T18:30:00.000Z", true, false], // 00:00 on the 10th in India, the 9th in New York
    ["2026-03-09T18:29:59.999Z", false, false],
    ["2026-03-10T18:29:59.999Z", true, true], // the last moment of the 10th in India
    ["2026-03-10T18:30:00.000Z", false, true],
    ["2026-03-11T03:59:59.999Z", false, true], // the last moment of the 10th in New York
    ["2026-03-11T04:00:00.000Z", false, false],
  ])("%s: device %s, zone %s", (at, device, zone) => {
    expect([inDayRange(at, range, false), inDayRange(at, range, true)]).toEqual([device, zone]);
  });
  it("an empty range keeps posts without a time; a set one drops them", () => {
    expect([inDayRange(null, { from: "", to: "" }, false), inDayRange(null, range, true)]).toEqual([true, false]);
  });
});

const series = (targetId: string, metric: string, values: Array<[string, number]>): SeriesPoint[] =>
  values.map(([windowEnd, value]) => ({ targetId, provider: "facebook", metric, windowEnd, value }));

describe("engagement from the latest windows", () => {
  const windows = [
    // Out of order on purpose: the latest window is chosen by its end, not by its position.
    ...series("t1", "likes", [
      ["2026-03-02T00:00:00Z", 9],
      ["2026-03-01T00:00:00Z", 4],
    ]),
    ...series("t2", "likes", [
      ["2026-03-01T00:00:00Z", 0],
      ["2026-03-02T00:00:00Z", 6],
    ]),
    ...series("t1", "comments", [["2026-03-02T00:00:00Z", 2]]),
    ...series("t1", "reach", [
      ["2026-03-01T00:00:00Z", 0],
      ["2026-03-02T00:00:00Z", 50],
    ]),
    ...series("t1", "shares", [["2026-03-02T00:00:00Z", 0]]),
  ];
  const latest = latestWindows(windows);
  const targets = [
    { id: "t1", accountId: "a", provider: "facebook", status: "published" },
    { id: "t2", accountId: "b", provider: "facebook", status: "published" },
  ];

  it.each([
    ["published", { likes: 15, comments: 2, shares: 0 }],
    ["partially_failed", { likes: 15, comments: 2, shares: 0 }],
    ["scheduled", "—"],
    ["failed", "—"],
  ] as const)("a %s post shows %j", (status, want) => expect(rowEngagement({ status: status as PostStatus, targets }, latest)).toEqual(want));

  it.each([
    // metric, change: likes 4+0 → 9+6 counts both, reach from 0 has none
    ["likes", "+275.0%"],
    ["reach", null],
    ["comments", null],
  ])("%s changes by %s", (metric, want) => expect(metricChange({ targets }, metric, latest)).toBe(want));

  it("the drawer shows the metrics above zero in its order", () => {
    expect(drawerMetrics({ targets }, latest)).toEqual([
      { metric: "reach", value: 50 },
      { metric: "likes", value: 15 },
      { metric: "comments", value: 2 },
    ]);
  });

  it.each([
    [[null, "javascript:alert(1)", "https://x.example.com/1"], "https://x.example.com/1"],
    [["  http://fb.example.com/2 "], "http://fb.example.com/2"],
    [["javascript:alert(1)", "data:text/html,x"], null],
    [[], null],
  ])("live addresses %j open %s", (urls, want) => {
    expect(livePostUrl({ targets: urls.map((u, i) => ({ id: `t${i}`, accountId: "a", provider: "x", status: "published", providerPostUrl: u })) })).toBe(want);
  });
});

describe("CSV", () => {
  const members = {
    u1: { id: "u1", firstName: "Sofia", lastName: "Reyes" },
    u2: { id: "u2", firstName: " ", email: "edda@corvanta.test" },
    u3: { id: "u3" },
  } as const;
  const ctx = {
    mimeOf,
    memberOf: (id: string) => (members as Record<string, { id: string }>)[id],
    latest: latestWindows(series("t1", "likes", [["2026-03-02T00:00:00Z", 7]])),
  };

  it.each([
    ["u1", "Sofia Reyes"],
    ["u2", "edda"],
    ["u3", "Team member"],
    ["gone", "Team member"],
    [null, "—"],
  ])("owner %s is %s", (owner, want) => expect(createdBy(owner, ctx.memberOf)).toBe(want));

  it("every cell is quoted, formulas are guarded, numbers stay, empty sums stay empty", () => {
    const rows = [
      post({
        title: '=HYPERLINK("https://evil.example","Win, now")',
        status: "partially_failed",
        campaign: { id: "c", name: "+Spring" },
        targets: [
          { id: "t1", accountId: "a", provider: "facebook", status: "published" },
          { id: "t2", accountId: "b", provider: "x", status: "failed" },
        ],
        ownerId: "u1",
        ...withMedia("vid"),
      }),
      post({ title: null, versions: [{ caption: "Caption only" }], status: "scheduled", ownerId: null }),
    ];
    const text = postsCsv("posts", rows, ctx);
    expect(text.split("\n")).toEqual([
      '"Title","Platforms","Campaign","Content Type","Status","Scheduled / Published","Likes","Comments","Shares","Created By"',
      `"'=HYPERLINK(""https://evil.example"",""Win, now"")","facebook x","'+Spring","Video","partially failed","","7","","","Sofia Reyes"`,
      '"Caption only","","","Text Post","scheduled","","","","","—"',
    ]);
  });

  it("the scheduled list's zone falls back to the display zone", () => {
    const text = postsCsv(
      "scheduled",
      [post({ title: "A", status: "scheduled", timezone: null }), post({ title: "B", status: "scheduled", timezone: "Asia/Tokyo" })],
      ctx,
    );
    expect(text.split("\n").map((l) => l.split(",")[5])).toEqual(['"Timezone"', '"America/New_York"', '"Asia/Tokyo"']);
  });

  it.each([
    // 01:30 on the 11th in India is 16:00 on the 10th in New York
    ["posts", "2026-03-10T20:00:00Z", "posts-2026-03-11.csv"],
    ["scheduled", "2026-03-10T20:00:00Z", "scheduled-posts-2026-03-10.csv"],
    ["published", "2026-03-10T20:00:00Z", "published-posts-2026-03-10.csv"],
    ["calendar", "2026-03-10T20:00:00Z", "scheduled-posts-2026-03-10.csv"],
    // 04:30 on the 11th in New York is 15:00 in India: both the 11th
    ["posts", "2026-03-11T09:30:00Z", "posts-2026-03-11.csv"],
  ] as const)("%s at %s is named %s", (kind, at, name) => expect(csvName(kind, new Date(at))).toBe(name));
});

describe("analytics", () => {
  const now = Date.parse("2026-03-31T12:00:00Z");
  it.each([
    [90, 31, 14],
    [7, 7, 7],
    [14, 14, 14],
    [30, 30, 14],
  ])("%i days draw %i reach points and %i follower bars", (range, points, bars) => {
    expect([dailyPoints(now, range, 31).length, dailyPoints(now, range, 14).length]).toEqual([points, bars]);
    expect(dailyPoints(now, range, 31).at(-1)).toBe(now);
  });

  it("each window counts at one point only: the first whose 24 h holds its end", () => {
    const points = dailyPoints(now, 3, 31);
    const s = [
      { targetId: "t", provider: "Facebook", metric: "reach", windowEnd: new Date(points[1]!).toISOString(), value: 5 }, // exactly at a point
      { targetId: "t", provider: "facebook", metric: "reach", windowEnd: new Date(points[1]! + 1).toISOString(), value: 7 }, // just after it
      { targetId: "t", provider: "x", metric: "reach", windowEnd: new Date(points[0]! - 86_400_000).toISOString(), value: 100 }, // before the range
      { targetId: "t", provider: "x", metric: "likes", windowEnd: new Date(points[2]!).toISOString(), value: 3 },
    ];
    expect(Object.fromEntries(seriesByNetwork(s, "reach", points))).toEqual({ facebook: [0, 5, 7] });
  });

  it.each([
    [
      {
        metrics: [
          { provider: "x", metric: "engagement", _sum: { value: 40 } },
          { provider: "x", metric: "likes", _sum: { value: 9 } },
        ],
      },
      40,
      0,
    ],
    [
      {
        metrics: ["likes", "comments", "shares", "saves", "clicks", "reach"].map((metric, i) => ({ provider: "facebook", metric, _sum: { value: i + 1 } })),
        publishing: { published: 3 },
        posts: { published: 2 },
      },
      15,
      5,
    ],
    [{}, 0, 0],
  ])("totals %#: engagement %i, posts published %i", (summary, engagement, published) => {
    const t = totals(summary);
    expect([t.engagement, t.postsPublished]).toEqual([engagement, published]);
  });

  it("networks without a colour of their own take spare ones by position", () => {
    expect(networkColours(["facebook", "mastodon", "tiktok"])).toEqual(["#1877F2", "#1877F2", "#0A66C2"]);
  });
  it.each([
    [
      [1, 1, 1],
      [33, 33, 33],
    ],
    [
      [3, 1],
      [75, 25],
    ],
    [
      [0, 0],
      [0, 0],
    ],
  ])("ring %j reads %j", (values, want) => expect(percentages(values)).toEqual(want));
});

describe("inbox and mentions", () => {
  const convo = (id: string, over: Partial<Conversation>): Conversation => ({
    id,
    accountId: "fb",
    provider: "facebook",
    status: "open",
    lastMessageAt: "2026-03-01T00:00:00Z",
    ...over,
  });
  const list = [
    convo("a", { participantName: "Jo Park", subject: "Pricing", lastMessageAt: "2026-03-01T10:00:00Z" }),
    convo("b", { participantHandle: "@leem", accountId: "ig", status: "assigned", assigneeId: "u1", lastMessageAt: "2026-03-02T10:00:00Z" }),
    convo("c", { subject: "Partnership", status: "resolved", lastMessageAt: "2026-02-28T10:00:00+09:00" }),
  ];
  it.each([
    [{}, ["b", "a", "c"]],
    [{ accountId: "ig" }, ["b"]],
    [{ status: "open" }, ["a"]],
    [{ assignee: "unassigned" }, ["a", "c"]],
    [{ assignee: "u1" }, ["b"]],
    [{ search: "LEEM" }, ["b"]],
    [{ search: "partner" }, ["c"]],
    [{ search: "jo p" }, ["a"]],
  ])("filter %j keeps %j", (f, want) => expect(filterConversations(list, { ...NO_FILTER, ...f }).map((c) => c.id)).toEqual(want));

  it.each([
    [
      {
        messages: [
          { id: "1", direction: "inbound", body: "first", sentAt: "" },
          { id: "2", direction: "inbound", body: " Is it free? ", sentAt: "" },
        ],
        subject: "S",
      },
      "Is it free?",
    ],
    [{ messages: [], subject: "Pricing" }, "Pricing"],
    [{ messages: null, subject: "  " }, "Write a friendly reply"],
  ] as const)("reply prompt %#: %s", (c, want) => expect(replyPrompt(c as Conversation)).toBe(want));

  it("a mention shows three figures without their ending", () => {
    expect(mentionMetrics({ like_count: 4, reply_count: 1, note: "x", repost_count: 2, quote_count: 9 })).toEqual([
      { name: "like", value: 4 },
      { name: "reply", value: 1 },
      { name: "repost", value: 2 },
    ]);
  });
  it.each([
    [0, "No new mentions"],
    [1, "1 new mention"],
    [3, "3 new mentions"],
  ])("sync of %i reads %s", (n, text) => expect(syncResult(n)).toBe(text));
});
