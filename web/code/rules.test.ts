import { describe, expect, it } from "vitest";
import { languageOf } from "./language";
import { rightsOf, type CodeRole } from "./rights";
import { buildTree, nameError, renamedPath } from "./tree";
import { closeTab, closeTabsUnder, renameTabs } from "./tabs";
import { colourHash, PERSON_COLOURS } from "@/ui/colour-hash";
import { fileKind } from "./FileIcon";

describe("language from a path", () => {
  it.each([
    ["Dockerfile", "dockerfile"],
    ["ops/DOCKERFILE", "dockerfile"],
    ["Makefile", "plaintext"],
    [".gitignore", "plaintext"],
    ["src/app.ts", "typescript"],
    ["a.TSX", "typescript"],
    ["x.mjs", "javascript"],
    ["c.jsonc", "json"],
    ["i.htm", "html"],
    ["s.scss", "scss"],
    ["m.rs", "rust"],
    ["p.cs", "csharp"],
    ["h.hpp", "cpp"],
    ["c.c", "c"],
    ["d.mdx", "markdown"],
    ["k.yml", "yaml"],
    ["t.toml", "ini"],
    ["z.zsh", "shell"],
    ["a.svelte", "html"],
    ["r.rb", "ruby"],
    ["k.kt", "kotlin"],
    ["archive.tar.gz", "plaintext"],
    ["noext.", "plaintext"],
  ])("%s → %s", (path, lang) => expect(languageOf(path)).toBe(lang));
});

describe("rights", () => {
  const ws = (mode: "live" | "review", role?: CodeRole) => ({ mode, createdBy: "creator", members: role ? [{ userId: "me", role }] : [] });
  it.each([
    ["live", "owner", true, true],
    ["live", "admin", true, true],
    ["live", "editor", false, true],
    ["live", "reviewer", false, false],
    ["live", "viewer", false, false],
    ["review", "editor", false, false],
    ["review", "admin", true, true],
    ["review", "owner", true, true],
  ] as const)("%s %s: manage %s, edit %s", (mode, role, manage, edit) => {
    const r = rightsOf(ws(mode, role), "me");
    expect([r.manage, r.edit, r.decide]).toEqual([manage, edit, edit]);
  });
  it("the creator without a member entry counts as owner; others have no role", () => {
    expect(rightsOf({ mode: "review", createdBy: "me", members: [] }, "me")).toMatchObject({ role: "owner", edit: true });
    expect(rightsOf(ws("live"), "me")).toMatchObject({ role: null, edit: false, manage: false });
  });
});

describe("tree", () => {
  it("makes up missing parents and orders folders first, then by name", () => {
    const t = buildTree([
      { path: "b.ts", kind: "file" },
      { path: "src/z.ts", kind: "file" },
      { path: "src/a/deep.ts", kind: "file" },
      { path: "a.md", kind: "file" },
      { path: "docs", kind: "folder" },
    ]);
    const flat = (ns: typeof t, d = 0): string[] => ns.flatMap((n) => [`${" ".repeat(d)}${n.name}${n.folder ? "/" : ""}`, ...flat(n.children, d + 1)]);
    expect(flat(t)).toEqual(["docs/", "src/", " a/", "  deep.ts", " z.ts", "a.md", "b.ts"]);
  });
  it.each([
    ["a/b", "cannot contain"],
    [".", "not allowed"],
    ["..", "not allowed"],
    ["  ", "Enter"],
  ])("refuses the name %j", (name, text) => expect(nameError(name)).toContain(text));
  it("rename keeps the parent folder", () => {
    expect(renamedPath("src/app.ts", "main.ts")).toBe("src/main.ts");
    expect(renamedPath("app.ts", "main.ts")).toBe("main.ts");
  });
});

describe("tabs follow renames and deletes by whole segments", () => {
  const t = {
    tabs: ["src/app.ts", "srcx/a.ts", "src/lib/u.ts", "README.md"],
    active: "src/app.ts",
    states: { "src/app.ts": 1, "srcx/a.ts": 2, "src/lib/u.ts": 3, "README.md": 4 },
  };
  it("renaming src to lib moves src/… and leaves srcx/a.ts", () => {
    expect(renameTabs(t, "src", "lib")).toEqual({
      tabs: ["lib/app.ts", "srcx/a.ts", "lib/lib/u.ts", "README.md"],
      active: "lib/app.ts",
      states: { "lib/app.ts": 1, "srcx/a.ts": 2, "lib/lib/u.ts": 3, "README.md": 4 },
    });
  });
  it("deleting src closes what is under it; the active tab becomes the last remaining", () => {
    expect(closeTabsUnder(t, "src")).toEqual({ tabs: ["srcx/a.ts", "README.md"], active: "README.md", states: { "srcx/a.ts": 2, "README.md": 4 } });
  });
  it("closing an inactive tab keeps the active one", () => {
    expect(closeTab(t, "README.md").active).toBe("src/app.ts");
    expect(closeTab({ tabs: ["a"], active: "a", states: {} }, "a").active).toBeNull();
  });
});

describe("colour hash", () => {
  it.each([
    ["", 0],
    ["a", 97 % 10],
    ["ab", (97 * 31 + 98) % 10],
    // Overflows to a negative 32-bit value: |h| mod 10.
    ["zzzzzzzzzz", null],
  ])("%j", (id, index) => {
    if (index !== null) return expect(colourHash(id)).toBe(PERSON_COLOURS[index]);
    let h = 0;
    for (const ch of id) h = (h * 31 + ch.charCodeAt(0)) | 0;
    expect(h).toBeLessThan(0);
    expect(colourHash(id)).toBe(PERSON_COLOURS[Math.abs(h) % 10]);
  });
});

describe("tab kind icons", () => {
  it.each([
    ["src/app.test.ts", "test"],
    ["tests/test_api.py", "test"],
    ["Dockerfile", "docker"],
    ["docker-compose.yml", "docker"],
    ["package.json", "json"],
    ["docs/README.md", "markdown"],
    ["src/app.ts", "file"],
  ])("%s → %s", (path, kind) => expect(fileKind(path)).toBe(kind));
});
