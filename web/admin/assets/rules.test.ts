import { describe, expect, it } from "vitest";
import { entriesLine, listPageButtons } from "../list-pages";
import {
  assetActions,
  assetBody,
  EMPTY_ASSET_FORM,
  filterAssets,
  rupees,
  statusChoices,
  type AssetAction,
  type AssetForm,
  type AssetRecord,
  type AssetRights,
  type Period,
} from "./rules";

const free: AssetRecord = { id: "a1", name: "MacBook", status: "available" };
const held: AssetRecord = { id: "a2", name: "Dell", status: "assigned", currentAssignment: { assigneeUserId: "u1" } };

describe("asset body", () => {
  const form = (f: Partial<AssetForm>) => ({ ...EMPTY_ASSET_FORM, name: " Laptop 1 ", ...f });
  it.each<[string, Partial<AssetForm>, AssetRecord | null, unknown]>([
    ["only filled fields, trimmed; empty cost not sent", { vendor: "  Acme ", purchaseCost: "  " }, null, { name: "Laptop 1", vendor: "Acme" }],
    ['"0" is sent as the number 0', { purchaseCost: "0" }, null, { name: "Laptop 1", purchaseCost: 0 }],
    [
      "decimal cost; category in lower case",
      { purchaseCost: "1234.50", category: "Laptop" },
      null,
      { name: "Laptop 1", purchaseCost: 1234.5, category: "laptop" },
    ],
    ["status withheld while assigned", { status: "retired" }, held, { name: "Laptop 1" }],
    ["status sent for a free asset", { status: "retired" }, free, { name: "Laptop 1", status: "retired" }],
    ["a negative cost is refused", { purchaseCost: "-1" }, null, "Purchase cost must be 0 or more."],
    ["a blank name is refused", { name: "   " }, null, "Asset name is required."],
  ])("%s", (_, f, existing, want) => expect(assetBody(form(f), existing)).toEqual(want));

  it.each<[string, AssetRecord | null, boolean, boolean]>([
    ["new asset", null, false, false],
    ["free asset", free, false, false],
    ["held asset: locked, Assigned offered", held, true, true],
  ])("status choice for a %s", (_, a, locked, offersAssigned) => {
    const c = statusChoices(a);
    expect([c.locked, c.options.some((o) => o.id === "assigned")]).toEqual([locked, offersAssigned]);
  });
});

describe("row actions", () => {
  const all: AssetRights = { create: true, edit: true, delete: true, assign: true };
  it.each<[string, AssetRecord, Partial<AssetRights>, AssetAction[]]>([
    ["free asset, every right", free, {}, ["assign", "maintenance", "edit", "delete"]],
    ["held asset: no maintenance", held, {}, ["transfer", "return", "edit", "delete"]],
    ["assign right only", held, { edit: false, delete: false }, ["transfer", "return"]],
    ["edit right only on a free asset", free, { assign: false, delete: false }, ["maintenance", "edit"]],
    ["no right", free, { edit: false, delete: false, assign: false }, []],
    ["in maintenance: not offered for assignment", { ...free, status: "maintenance" }, {}, ["maintenance", "edit", "delete"]],
    ["retired: not offered for assignment", { ...free, status: "retired" }, {}, ["maintenance", "edit", "delete"]],
  ])("%s", (_, a, r, want) => expect(assetActions(a, { ...all, ...r })).toEqual(want));
});

describe("filters", () => {
  const now = Date.parse("2026-03-31T12:00:00Z");
  const list: AssetRecord[] = [
    { id: "old", name: "Desk", status: "available", purchaseDate: "2025-01-01", createdAt: "2026-03-30T00:00:00Z", vendor: "IKEA" },
    { id: "week", name: "Phone", status: "assigned", purchaseDate: "2026-03-28", serialNumber: "SN-77" },
    { id: "created", name: "Monitor", status: "maintenance", createdAt: "2026-02-20T00:00:00Z", assetTag: "MN-9" },
  ];
  it.each<[string, string, Period, string, string[]]>([
    ["all", "", "all", "", ["old", "week", "created"]],
    ["purchase date wins over creation date", "", "7", "", ["week"]],
    ["creation date when no purchase date", "", "90", "", ["week", "created"]],
    ["status", "maintenance", "all", "", ["created"]],
    ["search over serial number", "", "all", "sn-7", ["week"]],
    ["search over tag and vendor", "", "all", "ikea", ["old"]],
  ])("%s", (_, status, period, search, ids) => expect(filterAssets(list, { status, period, search }, now).map((a) => a.id)).toEqual(ids));
});

describe("amounts", () => {
  it.each<[number, string]>([
    [0, "₹0"],
    [1234567.5, "₹12,34,567.5"],
    [100000, "₹1,00,000"],
  ])("%d → %s", (n, text) => expect(rupees(n)).toBe(text));
});

describe("list pages", () => {
  it.each<[number, number, number[]]>([
    [60, 10, [1, 2, 3, 4]],
    [25, 10, [1, 2, 3]],
    [0, 10, [1]],
    [60, 50, [1, 2]],
  ])("%d rows by %d → %j", (total, size, buttons) => expect(listPageButtons(total, size)).toEqual(buttons));
  it.each<[number, number, number, string]>([
    [6, 10, 60, "Showing 51 to 60 of 60 entries"],
    [3, 10, 23, "Showing 21 to 23 of 23 entries"],
    [1, 10, 0, "Showing 0 to 0 of 0 entries"],
  ])("page %d by %d of %d", (page, size, total, line) => expect(entriesLine(page, size, total)).toBe(line));
});
