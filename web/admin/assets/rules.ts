// The asset register's rules: the body a form sends, which actions a row offers, the period
// filter and the search, and the rupee amounts of maintenance.
export type AssetStatus = "available" | "assigned" | "pending_return" | "maintenance" | "retired";

export const ASSET_STATUSES: ReadonlyArray<{ id: AssetStatus; label: string }> = [
  { id: "available", label: "Available" },
  { id: "assigned", label: "Assigned" },
  { id: "pending_return", label: "Pending return" },
  { id: "maintenance", label: "Maintenance" },
  { id: "retired", label: "Retired" },
];
export const ASSET_CATEGORIES = ["Laptop", "Desktop", "Monitor", "Phone", "Tablet", "Peripheral", "Furniture", "Vehicle", "Other"] as const;
export const RETURN_CONDITIONS = [
  { id: "good", label: "Good" },
  { id: "damaged", label: "Damaged" },
  { id: "lost", label: "Lost" },
] as const;
export const MAINTENANCE_TYPES = [
  { id: "service", label: "Service" },
  { id: "repair", label: "Repair" },
  { id: "inspection", label: "Inspection" },
] as const;

export interface AssetRecord {
  id: string;
  name: string;
  category?: string | null;
  assetTag?: string | null;
  serialNumber?: string | null;
  status: string;
  purchaseDate?: string | null;
  purchaseCost?: number | null;
  warrantyEnd?: string | null;
  vendor?: string | null;
  notes?: string | null;
  createdAt?: string | null;
  currentAssignment?: { assigneeUserId?: string | null } | null;
}

/** The form's fields as typed. */
export interface AssetForm {
  name: string;
  category: string;
  assetTag: string;
  serialNumber: string;
  status: string;
  purchaseDate: string;
  purchaseCost: string;
  warrantyEnd: string;
  vendor: string;
  notes: string;
}

export const EMPTY_ASSET_FORM: AssetForm = {
  name: "",
  category: "",
  assetTag: "",
  serialNumber: "",
  status: "",
  purchaseDate: "",
  purchaseCost: "",
  warrantyEnd: "",
  vendor: "",
  notes: "",
};

export function formOf(a: AssetRecord): AssetForm {
  const s = (v: string | null | undefined) => v ?? "";
  return {
    name: a.name,
    category: s(a.category),
    assetTag: s(a.assetTag),
    serialNumber: s(a.serialNumber),
    status: a.status,
    purchaseDate: s(a.purchaseDate).slice(0, 10),
    purchaseCost: a.purchaseCost === null || a.purchaseCost === undefined ? "" : String(a.purchaseCost),
    warrantyEnd: s(a.warrantyEnd).slice(0, 10),
    vendor: s(a.vendor),
    notes: s(a.notes),
  };
}

const isHeld = (a: Pick<AssetRecord, "status" | "currentAssignment"> | null | undefined) =>
  !!a && (a.status === "assigned" || !!a.currentAssignment?.assigneeUserId);

/**
 * The request body: the name always, every other field only when filled, texts trimmed, the cost
 * as a number. The status is left out while the asset is held — the hand-over decides it.
 */
export function assetBody(form: AssetForm, existing: AssetRecord | null): Record<string, string | number> | string {
  const name = form.name.trim();
  if (!name) return "Asset name is required.";
  const body: Record<string, string | number> = { name };
  const text = (key: keyof AssetForm) => {
    const v = form[key].trim();
    if (v) body[key] = key === "category" ? v.toLowerCase() : v;
  };
  (["category", "assetTag", "serialNumber", "purchaseDate", "warrantyEnd", "vendor", "notes"] as const).forEach(text);
  if (!isHeld(existing) && form.status.trim()) body.status = form.status.trim();
  const cost = form.purchaseCost.trim();
  if (cost) {
    const n = Number(cost);
    if (!Number.isFinite(n) || n < 0) return "Purchase cost must be 0 or more.";
    body.purchaseCost = n;
  }
  return body;
}

/** The status choices of the form: "Assigned" only for a held asset, whose status is then locked. */
export function statusChoices(existing: AssetRecord | null): { options: typeof ASSET_STATUSES; locked: boolean } {
  const held = isHeld(existing);
  return { options: ASSET_STATUSES.filter((s) => held || s.id !== "assigned"), locked: held };
}

export type AssetAction = "assign" | "transfer" | "return" | "maintenance" | "edit" | "delete";

export interface AssetRights {
  create: boolean;
  edit: boolean;
  delete: boolean;
  assign: boolean;
}

export function assetActions(a: AssetRecord, r: AssetRights): AssetAction[] {
  const out: AssetAction[] = [];
  const held = isHeld(a);
  // Only an available asset can be handed out: one in maintenance or retired is not free.
  if (r.assign) out.push(...(held ? (["transfer", "return"] as const) : a.status === "available" ? (["assign"] as const) : []));
  if (r.edit) {
    if (!held) out.push("maintenance");
    out.push("edit");
  }
  if (r.delete) out.push("delete");
  return out;
}

/** The action column shows when any right beyond adding holds. */
export const showActions = (r: AssetRights) => r.edit || r.delete || r.assign;

export type Period = "all" | "7" | "30" | "90";
export const PERIODS: ReadonlyArray<{ id: Period; label: string }> = [
  { id: "all", label: "All time" },
  { id: "7", label: "Last 7 days" },
  { id: "30", label: "Last 30 days" },
  { id: "90", label: "Last 90 days" },
];
const DAY_MS = 86_400_000;

/** Whether the time lies within the period's days before now. */
export function inPeriod(time: string | null | undefined, period: Period, now: number): boolean {
  if (period === "all") return true;
  const t = time ? Date.parse(time) : NaN;
  if (!Number.isFinite(t)) return false;
  return t <= now && now - t <= Number(period) * DAY_MS;
}

export interface AssetFilters {
  status: string;
  period: Period;
  search: string;
}

export function filterAssets(list: readonly AssetRecord[], f: AssetFilters, now: number): AssetRecord[] {
  const needle = f.search.trim().toLowerCase();
  return list.filter(
    (a) =>
      (!f.status || a.status === f.status) &&
      inPeriod(a.purchaseDate || a.createdAt, f.period, now) &&
      (!needle || [a.name, a.assetTag, a.serialNumber, a.category, a.vendor].some((v) => (v ?? "").toLowerCase().includes(needle))),
  );
}

const inr = new Intl.NumberFormat("en-IN", { maximumFractionDigits: 2 });
/** "₹1,23,456.5": Indian digit grouping. */
export const rupees = (n: number) => "₹" + inr.format(n);

/** A holder id cut to eight characters. */
export const shortId = (id: string) => (id.length > 8 ? id.slice(0, 8) + "…" : id);

/** "device_assigned" → "device assigned". */
export const actionText = (action: string) => action.replace(/_/g, " ");

export const initials = (name: string) =>
  name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((w) => w[0]!.toUpperCase())
    .join("");
