import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Tutorial } from "./api";
import {
  addAttachments,
  assignableRoles,
  catalogList,
  catalogSections,
  checklistToggle,
  contextualList,
  formatSize,
  moduleOfView,
  NO_FILTERS,
  noResultsReporter,
  recommended,
  tabFor,
  type Filters,
} from "./rules";

const tut = (id: string, p: Partial<Tutorial> = {}): Tutorial => ({
  id,
  slug: id,
  title: `Title ${id}`,
  description: `About ${id}`,
  moduleId: "collaboration",
  type: "article",
  category: "basics",
  status: "not_started",
  ...p,
});

describe("help module of a view", () => {
  it.each([
    ["employees", "hrms"],
    ["performance-reviews", "hrms"],
    ["my-attendance", "hrms"],
    ["my-payroll", "hrms"],
    ["my-career", "hrms"],
    ["my-engagement", "collaboration"],
    ["talent-pool", "interview"],
    ["recruiting", "interview"],
    ["settings", "admin"],
    ["assets", "admin"],
    ["files", "collaboration"],
    ["home", "collaboration"],
    ["nonsense", "collaboration"],
  ])("%s → %s", (view, module) => expect(moduleOfView(view)).toBe(module));
});

describe("help tab", () => {
  it.each([
    [null, "tutorials"],
    ["faqs", "faqs"],
    ["tickets", "tickets"],
    ["contact", "tutorials"],
    ["chat", "tutorials"],
    ["unknown", "tutorials"],
  ])("%s shows %s", (helpTab, shown) => expect(tabFor(helpTab)).toBe(shown));
});

describe("catalogue", () => {
  const list = [
    tut("a", { moduleId: "hrms", type: "workflow", status: "in_progress", lastViewedAt: "2026-01-03" }),
    tut("b", { title: "Sharing FILES", status: "completed", lastViewedAt: "2026-01-05" }),
    tut("c", { type: "checklist", category: "getting-started" }),
    tut("d", { moduleId: "admin", type: "mystery" }),
    tut("e"),
    tut("f", { lastViewedAt: "2026-01-04" }),
  ];
  const f = (p: Partial<Filters>): Filters => ({ ...NO_FILTERS, ...p });

  it.each<[string, Partial<Filters>, string[]]>([
    ["text in the title, any case", { text: "files" }, ["b"]],
    ["text in the module id", { text: "hrm" }, ["a"]],
    ["module", { module: "admin" }, ["d"]],
    ["an unknown type counts as a guide", { type: "article" }, ["b", "d", "e", "f"]],
    ["status", { status: "in_progress" }, ["a"]],
    ["nothing", { text: "zzz" }, []],
  ])("a filter on %s gives a flat list", (_what, filters, ids) => {
    const out = catalogList(list, f(filters));
    expect(out.grouped).toBe(false);
    expect(out.groups.flatMap((g) => g.items.map((t) => t.id))).toEqual(ids);
  });

  it("without filters groups by module with labels", () => {
    const out = catalogList(list, NO_FILTERS);
    expect(out.grouped).toBe(true);
    expect(out.groups.map((g) => [g.label, g.items.length])).toEqual([
      ["HRMS", 1],
      ["Collaboration", 4],
      ["Administration", 1],
    ]);
  });

  it.each<[string, Partial<Filters>, string[]]>([
    ["no filter", {}, ["d", "e", "f"]],
    ["a module filter keeps them", { module: "hrms" }, ["d", "e", "f"]],
    ["a status other than All", { status: "not_started" }, []],
    ["a search text", { text: "x" }, []],
  ])("recommendations with %s", (_what, filters, ids) => expect(recommended(list, f(filters)).map((t) => t.id)).toEqual(ids));

  it("sections: in progress, onboarding checklists, latest viewed first", () => {
    const s = catalogSections(list);
    expect(s.continueLearning.map((t) => t.id)).toEqual(["a"]);
    expect(s.gettingStarted.map((t) => t.id)).toEqual(["c"]);
    expect(s.recentlyViewed.map((t) => t.id)).toEqual(["b", "f", "a"]);
  });

  it("contextual list: matching ones, the current module's first, at most 8", () => {
    const many = [...list, ...Array.from({ length: 8 }, (_, i) => tut("h" + i, { moduleId: "hrms" }))];
    expect(contextualList(many, "hrms", "").map((t) => t.id)).toEqual(["a", "h0", "h1", "h2", "h3", "h4", "h5", "h6"]);
    expect(contextualList(list, "admin", "about").map((t) => t.id)).toEqual(["d", "a", "b", "c", "e", "f"]);
    expect(contextualList(list, "admin", "sharing").map((t) => t.id)).toEqual(["b"]);
  });
});

describe("search without results", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each<[string, Array<[string, number]>, string[]]>([
    [
      "xyz typed",
      [
        ["x", 0],
        ["xy", 0],
        ["xyz", 0],
      ],
      ["xyz"],
    ],
    [
      "xy stays too short",
      [
        ["x", 0],
        ["xy", 0],
      ],
      [],
    ],
    ["a found text", [["abc", 2]], []],
    [
      "the same text again",
      [
        ["xyz", 0],
        ["__wait", 0],
        ["xy", 0],
        ["xyz", 0],
      ],
      ["xyz"],
    ],
    [
      "a keystroke within the delay",
      [
        ["xyz", 0],
        ["xyzw", 0],
      ],
      ["xyzw"],
    ],
  ])("%s", (_what, keys, sent) => {
    const send = vi.fn();
    const r = noResultsReporter(send);
    for (const [text, found] of keys) {
      if (text === "__wait") vi.advanceTimersByTime(800);
      else {
        r.update(text, found);
        vi.advanceTimersByTime(100);
      }
    }
    vi.advanceTimersByTime(799);
    vi.advanceTimersByTime(1);
    expect(send.mock.calls.map((c) => c[0])).toEqual(sent);
  });
});

describe("checklist toggles", () => {
  it.each<[number[], number, number, number[], boolean]>([
    [[], 1, 3, [1], false],
    [[2, 0], 1, 3, [0, 1, 2], true],
    [[0, 1], 1, 2, [0], false],
    [[0], 0, 1, [], false],
  ])("%j toggling %i of %i", (done, i, total, completed, complete) => {
    const out = checklistToggle(done, i, total);
    expect(out.completed).toEqual(completed);
    expect(out.complete).toBe(complete);
    expect(out.progress).toEqual(complete ? { completedSteps: completed, status: "completed" } : { completedSteps: completed });
  });
});

describe("ticket attachments", () => {
  it("skips a file with the same name and size, keeps one that differs in either", () => {
    const a = { name: "a.png", size: 10 };
    const out = addAttachments(
      [a],
      [
        { name: "a.png", size: 10 },
        { name: "a.png", size: 11 },
        { name: "b.png", size: 10 },
        { name: "b.png", size: 10 },
      ],
    );
    expect(out).toEqual([a, { name: "a.png", size: 11 }, { name: "b.png", size: 10 }]);
    expect(out[0]).toBe(a);
  });
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [5 * 1024 * 1024, "5.0 MB"],
    [3.25 * 1024 ** 3, "3.3 GB"],
    [2048 * 1024 ** 3, "2048.0 GB"],
  ])("%i bytes read %s", (n, text) => expect(formatSize(n)).toBe(text));
  it("offers only the support roles", () => {
    const roles = ["Owner", "HR Manager", "org_admin", "hr-admin", "Member", "Recruiter"].map((name, i) => ({ id: String(i), name }));
    expect(assignableRoles(roles).map((r) => r.name)).toEqual(["Owner", "HR Manager", "org_admin", "hr-admin"]);
  });
});
