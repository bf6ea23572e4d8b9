import { describe, expect, it } from "vitest";
import {
  activity,
  bulkDeleteShown,
  byCategory,
  cards,
  categoryChoices,
  categoryColour,
  derivedState,
  expiryDetail,
  filterRows,
  NO_FILTERS,
  OTHER_COLOURS,
  sizeText,
  stateLabel,
  toRows,
  versionBody,
  versionsOf,
  viewRows,
  type Rights,
  type VaultDocument,
} from "./rules";

// 01:30 on 17 December in Kolkata is still 16 December in UTC: the organisation's day is the 17th.
const NOW = new Date("2026-12-16T20:00:00Z");
const ZONE = "Asia/Kolkata";
const doc = (id: string, more: Partial<VaultDocument> = {}): VaultDocument => ({
  id,
  employeeId: "e1",
  fileId: "f" + id,
  createdAt: "2026-11-01T10:00:00Z",
  ...more,
});

describe("derived state", () => {
  const cases: Array<[string, Partial<VaultDocument>, string, string | null]> = [
    ["active but expired yesterday (a calendar date on the organisation's day)", { status: "active", expiresAt: "2026-12-16" }, "Expired", "(Expired)"],
    ["expiring today", { expiresAt: "2026-12-17" }, "Expires in 0 days", "(Valid)"],
    ["tomorrow", { expiresAt: "2026-12-18" }, "Expires in 1 day", "(Valid)"],
    ["exactly 30 days", { expiresAt: "2027-01-16" }, "Expires in 30 days", "(Valid)"],
    ["31 days", { expiresAt: "2027-01-17" }, "Valid", "(Valid)"],
    ["a date-time 36 hours ahead rounds up", { expiresAt: "2026-12-18T08:00:00Z" }, "Expires in 2 days", null],
    ["no expiry", {}, "Valid", null],
    ["stored expired", { status: "expired", expiresAt: "2030-01-01" }, "Expired", null],
    ["revoked counts as archived", { status: "revoked", expiresAt: "2020-01-01" }, "Archived", null],
    ["archived", { status: "archived" }, "Archived", null],
    ["superseded wins over an expiry", { status: "superseded", expiresAt: "2020-01-01" }, "Superseded", null],
  ];
  it.each(cases)("%s", (_what, more, label, detail) => {
    const s = derivedState(doc("d", more), NOW, ZONE);
    expect(stateLabel(s)).toBe(label);
    if (detail) expect(expiryDetail("x", s)).toBe(`x ${detail}`);
  });
});

describe("versions", () => {
  const v1 = doc("v1", { version: 1, status: "superseded", createdAt: "2026-10-01T00:00:00Z", updatedAt: "2026-10-10T00:00:00Z" });
  const v2 = doc("v2", { version: 2, supersedesId: "v1", status: "superseded", createdAt: "2026-10-10T00:00:00Z", updatedAt: "2026-10-20T00:00:00Z" });
  const v3 = doc("v3", { version: 3, supersedesId: "v2", createdAt: "2026-10-20T00:00:00Z", updatedAt: "2026-10-25T00:00:00Z" });
  const other = doc("x", { version: 1 });

  it("three versions count 3 from any of them, highest first", () => {
    for (const d of [v1, v2, v3]) expect(versionsOf(d, [other, v1, v3, v2]).map((x) => x.id)).toEqual(["v3", "v2", "v1"]);
    expect(versionsOf(other, [other, v1, v2, v3]).map((x) => x.id)).toEqual(["x"]);
  });

  it("a loop stops at the first repeat", () => {
    const a = doc("a", { supersedesId: "b", version: 2 });
    const b = doc("b", { supersedesId: "a", version: 1 });
    const c = doc("c", { supersedesId: "c", version: 1 });
    // From a the walk meets b, then a again: b is a's root, and no other document shares it.
    expect(versionsOf(a, [a, b, c]).map((x) => x.id)).toEqual(["a"]);
    expect(versionsOf(b, [a, b, c]).map((x) => x.id)).toEqual(["b"]);
    expect(versionsOf(c, [a, b, c]).map((x) => x.id)).toEqual(["c"]);
  });

  it("Activity: uploads, supersedes at the next version's creation, edits, expiries, newest first", () => {
    const expired = doc("v4", { version: 1, status: "expired", createdAt: "2026-09-01T00:00:00Z", updatedAt: "2026-09-01T00:00:00.500Z" });
    expect(activity([v3, v1, v2]).map((a) => `${a.text} @${a.at.slice(0, 10)}`)).toEqual([
      "v3 details updated @2026-10-25",
      "v2 superseded by v3 @2026-10-20",
      "v2 details updated @2026-10-20",
      "v3 uploaded @2026-10-20",
      "v1 superseded by v2 @2026-10-10",
      "v1 details updated @2026-10-10",
      "v2 uploaded @2026-10-10",
      "v1 uploaded @2026-10-01",
    ]);
    // Not more than a second apart: no "details updated"; a lone superseded version names no successor.
    expect(activity([expired]).map((a) => a.text)).toEqual(["v1 marked expired", "v1 uploaded"]);
    expect(activity([v2]).map((a) => a.text)).toContain("v2 superseded");
    expect(activity([])).toEqual([]);
  });

  it("a new version keeps the employee, category and old expiry's date", () => {
    expect(versionBody(doc("o", { category: "identity", expiresAt: "2027-03-01T00:00:00Z" }), "f9", "Visa.pdf")).toEqual({
      employeeId: "e1",
      fileId: "f9",
      category: "identity",
      name: "Visa.pdf",
      expiresAt: "2027-03-01",
      supersedesId: "o",
    });
  });
});

describe("category colours and size texts", () => {
  it.each([
    ["identity", "blue"],
    ["ID", "blue"],
    ["address", "teal"],
    ["certificate", "purple"],
    ["education", "purple"],
    ["contract", "green"],
    ["employment", "green"],
    ["medical", "red"],
  ])("%s is %s", (c, colour) => expect(categoryColour(c)).toBe(colour));
  it("any other category takes a colour by the character sum of its name, the same each time", () => {
    // "ab" sums to 195; "ba" too: the same colour.
    expect(categoryColour("ab")).toBe(OTHER_COLOURS[195 % OTHER_COLOURS.length]);
    expect(categoryColour("ba")).toBe(categoryColour("ab"));
  });
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1_048_575, "1024.0 KB"],
    [1_048_576, "1.0 MB"],
    [5_347_737, "5.1 MB"],
  ])("%d bytes reads %s", (n, text) => expect(sizeText(n)).toBe(text));
});

describe("filters, views and cards", () => {
  const docs = [
    doc("a", {
      name: "Passport.pdf",
      category: "identity",
      expiresAt: "2026-12-16",
      employee: { id: "e1", firstName: "Lena", lastName: "Vogel", departmentId: "eng" },
    }),
    doc("b", {
      name: "Permit.pdf",
      category: "identity",
      expiresAt: "2027-01-10",
      employee: { id: "e2", firstName: "Tara", departmentId: "eng" },
      employeeId: "e2",
    }),
    doc("c", { name: "Visa.pdf", category: "medical", expiresAt: "2027-03-01", visibility: "hr_only", createdAt: "2026-12-02T10:00:00Z" }),
    doc("d", { name: "NDA.pdf", category: "contract", status: "archived", updatedAt: "2026-12-10T00:00:00Z" }),
  ];
  const rows = toRows(docs, NOW, ZONE);
  const ids = (r: { doc: VaultDocument }[]) => r.map((x) => x.doc.id);
  const cases: Array<[string, Partial<typeof NO_FILTERS>, string[]]> = [
    ["search by employee name", { search: "vogel" }, ["a"]],
    ["search by category", { search: "IDENT" }, ["a", "b"]],
    ["department", { departmentId: "eng" }, ["a", "b"]],
    ["status expiring", { status: "expiring" }, ["b"]],
    ["status expired (active, expiry yesterday)", { status: "expired" }, ["a"]],
    ["expires in 30 days", { expiry: "30" }, ["b"]],
    ["expires in 90 days", { expiry: "90" }, ["b", "c"]],
    ["already expired", { expiry: "expired" }, ["a"]],
    ["no expiry", { expiry: "none" }, ["d"]],
    ["HR only", { visibility: "hr_only" }, ["c"]],
    ["visible to employee (absent counts)", { visibility: "employee" }, ["a", "b", "d"]],
  ];
  it.each(cases)("%s", (_w, f, expected) => expect(ids(filterRows(rows, { ...NO_FILTERS, ...f }))).toEqual(expected));

  it("views: expiring earliest first, expired, recently updated; groups by category", () => {
    expect(ids(viewRows(rows, "expiring"))).toEqual(["b"]);
    expect(ids(viewRows(rows, "expired"))).toEqual(["a"]);
    expect(ids(viewRows(rows, "recent"))).toEqual(["d", "c", "a", "b"]);
    expect(byCategory(rows).map((g) => [g.category, g.count])).toEqual([
      ["contract", "1 document"],
      ["identity", "2 documents"],
      ["medical", "1 document"],
    ]);
    expect(categoryChoices([doc("z", { category: "visa" })])).toEqual(["certificate", "contract", "identity", "other", "payslip", "visa"]);
  });

  it("cards count this month on the organisation's calendar", () => {
    expect(cards(rows, NOW, ZONE)).toEqual({ total: 4, thisMonth: 1, employees: 2, expiring: 1, expired: 1 });
  });
});

describe("bulk delete", () => {
  const mine = doc("m", { uploadedBy: "u-sam" });
  const byHr = doc("h", { uploadedBy: "u-hr" });
  const sam: Rights = { userId: "u-sam", ownEmployeeId: "e1", upload: false, del: false };
  it.each([
    ["nothing selected", [], sam, false],
    ["only his own upload", [mine], sam, true],
    ["his own and one by HR, without the delete right", [mine, byHr], sam, false],
    ["the same with the delete right", [mine, byHr], { ...sam, del: true }, true],
  ] as Array<[string, VaultDocument[], Rights, boolean]>)("%s", (_w, selected, r, shown) => expect(bulkDeleteShown(selected, r)).toBe(shown));
});
