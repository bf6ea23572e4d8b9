import { describe, expect, it } from "vitest";
import {
  applyFilters,
  filterCount,
  folderColour,
  limitError,
  menuPosition,
  nameHash,
  newFileName,
  NO_FILTERS,
  ownerInitials,
  planFolderUpload,
  searchQuery,
  sortFiles,
  strictest,
  templateFileName,
  TEMPLATES,
  type DriveFile,
} from "./rules";

const NOW = Date.parse("2026-12-14T12:00:00Z");
const day = 86_400_000;
const file = (over: Partial<DriveFile>): DriveFile => ({ id: over.originalName ?? "x", originalName: "x", mimeType: "", size: 0, ...over });

describe("search", () => {
  it.each([
    [{ q: "  ", type: "pdf", modifiedDays: 0 }, null],
    [{ q: " plan ", type: "all", modifiedDays: 0 }, "q=plan&take=100"],
    [{ q: "plan", type: "excel", modifiedDays: 0 }, "q=plan&take=100&mimeType=spreadsheet"],
    [{ q: "plan", type: "image", modifiedDays: 7 }, `q=plan&take=100&mimeType=image%2F&from=${encodeURIComponent(new Date(NOW - 7 * day).toISOString())}`],
    [{ q: "plan", type: "other", modifiedDays: 0 }, "q=plan&take=100"],
  ] as const)("%o → %s", (p, qs) => expect(searchQuery(p as never, NOW)).toBe(qs));
});

describe("filters", () => {
  const files = [
    file({
      originalName: "a.pdf",
      mimeType: "application/pdf",
      uploaderId: "me",
      updatedAt: new Date(NOW - 2 * day).toISOString(),
      resourceType: "chat_message",
    }),
    file({ originalName: "b.csv", mimeType: "text/csv", uploaderId: "you", createdAt: new Date(NOW - 40 * day).toISOString() }),
    file({ originalName: "c.bin", mimeType: "application/octet-stream", uploaderId: "you", updatedAt: new Date(NOW - 100 * day).toISOString() }),
  ];
  it.each([
    [{}, ["a.pdf", "b.csv", "c.bin"]],
    [{ type: "excel" }, ["b.csv"]],
    [{ type: "other" }, ["c.bin"]],
    [{ modifiedDays: 7 }, ["a.pdf"]],
    [{ modifiedDays: 90 }, ["a.pdf", "b.csv"]],
    [{ owner: "you" }, ["b.csv", "c.bin"]],
    [{ sharing: "mine" }, ["a.pdf"]],
    [{ sharing: "shared" }, ["b.csv", "c.bin"]],
    [{ source: "chat_message" }, ["a.pdf"]],
  ] as const)("%o keeps %o", (f, names) => {
    expect(applyFilters(files, { ...NO_FILTERS, ...f }, "me", NOW).map((x) => x.originalName)).toEqual(names);
  });
  it("counts the filters set", () => expect(filterCount({ ...NO_FILTERS, type: "pdf", owner: "x", source: "y" })).toBe(3));
});

describe("sorts", () => {
  const files = [
    file({ originalName: "beta.txt", mimeType: "text/plain", size: 5, createdAt: "2026-01-02", updatedAt: "2026-03-01", uploaderId: "z" }),
    file({ originalName: "Alpha.pdf", mimeType: "application/pdf", size: 50, createdAt: "2026-01-03", updatedAt: "2026-02-01", uploaderId: "a" }),
    file({ originalName: "gamma.pdf", mimeType: "application/pdf", size: 1, createdAt: "2026-01-01", uploaderId: "a" }),
  ];
  const names: Record<string, string> = { a: "Zed", z: "Amy" };
  it.each([
    ["name", ["Alpha.pdf", "beta.txt", "gamma.pdf"]],
    ["modified", ["beta.txt", "Alpha.pdf", "gamma.pdf"]],
    ["created", ["Alpha.pdf", "beta.txt", "gamma.pdf"]],
    ["size", ["Alpha.pdf", "beta.txt", "gamma.pdf"]],
    ["type", ["Alpha.pdf", "gamma.pdf", "beta.txt"]],
    ["owner", ["beta.txt", "Alpha.pdf", "gamma.pdf"]],
  ] as const)("by %s", (key, order) => expect(sortFiles(files, key, (id) => names[id ?? ""] ?? "").map((f) => f.originalName)).toEqual(order));

  it.each([
    [null, "—"],
    ["me", "You"],
    ["ghost", "Unknown"],
    ["a", "AL"],
  ])("owner %s shows %s", (id, text) => expect(ownerInitials(id, "me", (x) => (x === "a" ? "ada lovelace king" : undefined))).toBe(text));
});

describe("folder colours", () => {
  it.each([
    ["", 0],
    ["a", 97],
    ["ab", 97 * 31 + 98],
    // wraps at 32 bits and takes the absolute value
    ["zzzzzzzzzz", Math.abs(Array.from("zzzzzzzzzz").reduce((h, c) => (h * 31 + c.charCodeAt(0)) | 0, 0))],
  ])("hash of %o is %d", (s, h) => expect(nameHash(s)).toBe(h));

  it.each([
    ["Product Team", 0],
    ["Engineering", 1],
    ["IT Ops", 1],
    ["Growth", 2],
    ["People", 3],
    ["Finance", 4],
    ["Zoo", nameHash("Zoo") % 6],
  ])("a folder in the drive %s takes tint %d", (drive, tint) => expect(folderColour({ id: "f", name: "Any" }, drive)).toBe(tint));

  it("other folders hash their name, or the id without one", () => {
    expect(folderColour({ id: "f1", name: "Specs" })).toBe(nameHash("Specs") % 6);
    expect(folderColour({ id: "f1", name: "" })).toBe(nameHash("f1") % 6);
  });

  it.each([
    [["shared", "shared"], "shared"],
    [["shared", "restricted"], "restricted"],
    [["private", "restricted", "shared"], "private"],
    [[], "shared"],
  ] as const)("strictest of %o is %s", (v, out) => expect(strictest(...v)).toBe(out));
});

describe("menu placement", () => {
  const win = { width: 1200, height: 800 };
  it.each([
    [{ left: 100, top: 100, bottom: 120 }, 9, { left: 100, top: 120 }],
    // 9 entries are 336 px: from 700 that passes the bottom, so the menu opens above
    [{ left: 100, top: 680, bottom: 700 }, 9, { left: 100, top: 344 }],
    [{ left: 1150, top: 100, bottom: 120 }, 2, { left: 976, top: 120 }],
    [{ left: 0, top: 50, bottom: 60 }, 30, { left: 8, top: 8 }],
  ])("anchor %o with %d entries → %o", (anchor, n, pos) => expect(menuPosition(anchor, n, win)).toEqual(pos));
});

describe("names", () => {
  it.each([
    ["", "Untitled.txt"],
    ["notes", "notes.txt"],
    ["notes.md", "notes.md"],
    ["v2.", "v2..txt"],
    ["report.v2", "report.v2"],
    ["a.b-c", "a.b-c.txt"],
  ])("new file %o → %s", (input, out) => expect(newFileName(input)).toBe(out));

  it.each([
    ["2026-12-14T23:30:00Z", "Europe/Berlin", "Meeting Notes 2026-12-15.md"],
    ["2026-12-14T23:30:00Z", "America/New_York", "Meeting Notes 2026-12-14.md"],
    ["2026-12-14T23:30:00Z", "Not/AZone", expect.stringMatching(/^Meeting Notes 2026-12-1[45]\.md$/)],
  ])("template at %s in %s", (at, zone, name) => expect(templateFileName(TEMPLATES[0]!, new Date(at), zone)).toEqual(name));

  it("templates are Markdown with a title, sections and empty bullets", () => {
    for (const t of TEMPLATES) {
      expect(t.body.startsWith(`# ${t.name}\n`)).toBe(true);
      expect(t.body).toMatch(/\n## /);
      expect(t.body).toMatch(/\n- /);
    }
    expect(TEMPLATES[0]!.body).toContain("## Action Items\n\n- [ ] ");
    expect(TEMPLATES[3]!.body).toContain("| Date | Decision | Rationale | Owner |");
  });
});

describe("uploads", () => {
  it.each([
    [100, 100, null],
    [101, 100, "big.bin is larger than the 100 B upload limit."],
    [5, null, null],
  ])("%d bytes against a limit of %s", (size, limit, err) => expect(limitError({ name: "big.bin", size }, limit, "100 B")).toBe(err));

  const rel = (path: string) => Object.assign(new File(["x"], path.split("/").pop()!), { webkitRelativePath: path });
  it("creates a and a/b once each, parents first, even with many files", () => {
    const files = [rel("a/b/c.txt"), ...Array.from({ length: 50 }, (_, i) => rel(`a/b/f${i}.txt`)), rel("a/top.txt"), rel("a/d/e/g.txt")];
    const plan = planFolderUpload(files);
    expect(plan.directories).toEqual(["a", "a/b", "a/d", "a/d/e"]);
    expect(plan.byDirectory.get("a/b")!.length).toBe(51);
    expect(plan.byDirectory.get("a")!.map((f) => f.name)).toEqual(["top.txt"]);
  });
  it("files without a directory go to the current folder", () => {
    const plan = planFolderUpload([new File(["x"], "loose.txt")]);
    expect(plan.directories).toEqual([]);
    expect(plan.byDirectory.get("")!.length).toBe(1);
  });
});
