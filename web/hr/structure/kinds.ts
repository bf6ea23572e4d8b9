// The five structure catalogues as descriptions: one table-and-dialog component draws them all.
export interface Field {
  key: string;
  label: string;
  required?: boolean;
  number?: boolean;
  placeholder?: string;
}

export interface StructureKind {
  id: "location" | "grade" | "unit" | "centre" | "skill";
  table: string;
  path: string;
  noun: string;
  description: string;
  empty: string;
  view: string;
  manage: string;
  /** Columns before Status: [label, read]. */
  columns: Array<[string, (x: Record<string, unknown>) => string]>;
  fields: Field[];
  /** The name a deletion asks about. */
  nameOf(x: Record<string, unknown>): string;
}

const s = (v: unknown) => (v === null || v === undefined || v === "" ? "—" : String(v));
const f = (key: string, label: string, more: Partial<Field> = {}): Field => ({ key, label, ...more });
const person = (v: unknown) => {
  const p = v as { firstName?: string; lastName?: string } | null | undefined;
  return p ? `${p.firstName ?? ""} ${p.lastName ?? ""}`.trim() || "—" : "—";
};

export const KINDS: StructureKind[] = [
  {
    id: "location",
    table: "Locations",
    path: "/hrms/locations",
    noun: "location",
    description: "Work locations drive attendance, payroll and workforce planning.",
    empty: "No locations defined",
    view: "hrms.structure.view",
    manage: "hrms.structure.manage",
    columns: [
      ["Name", (x) => s(x.name)],
      ["Code", (x) => s(x.code)],
      ["City", (x) => s(x.city)],
      ["Country", (x) => s(x.country)],
    ],
    fields: [
      f("name", "Name", { required: true }),
      f("code", "Code"),
      f("city", "City"),
      f("country", "Country"),
      f("timezone", "Timezone", { placeholder: "e.g. Asia/Kolkata" }),
    ],
    nameOf: (x) => String(x.name ?? ""),
  },
  {
    id: "grade",
    table: "Job grades",
    path: "/hrms/job-grades",
    noun: "job grade",
    description: "Grades rank seniority and feed promotion history.",
    empty: "No job grades defined",
    view: "hrms.structure.view",
    manage: "hrms.structure.manage",
    columns: [
      ["Name", (x) => s(x.name)],
      ["Code", (x) => s(x.code)],
      ["Rank", (x) => s(x.rank)],
    ],
    fields: [
      f("name", "Name", { required: true }),
      f("code", "Code"),
      f("rank", "Rank", { number: true, placeholder: "Lower = more junior" }),
      f("description", "Description"),
    ],
    nameOf: (x) => String(x.name ?? ""),
  },
  {
    id: "unit",
    table: "Business units",
    path: "/hrms/business-units",
    noun: "business unit",
    description: "Business units group departments and cost centres.",
    empty: "No business units defined",
    view: "hrms.structure.view",
    manage: "hrms.structure.manage",
    columns: [
      ["Name", (x) => s(x.name)],
      ["Code", (x) => s(x.code)],
      ["Head", (x) => person(x.headEmployee)],
    ],
    fields: [f("name", "Name", { required: true }), f("code", "Code"), f("description", "Description")],
    nameOf: (x) => String(x.name ?? ""),
  },
  {
    id: "centre",
    table: "Cost centres",
    path: "/hrms/cost-centres",
    noun: "cost centre",
    description: "Cost centres attribute spend to finance buckets.",
    empty: "No cost centres defined",
    view: "hrms.structure.view",
    manage: "hrms.structure.manage",
    columns: [
      ["Code", (x) => s(x.code)],
      ["Name", (x) => s(x.name)],
      ["Business unit", (x) => s((x.businessUnit as { name?: string } | null)?.name)],
    ],
    fields: [f("code", "Code", { required: true }), f("name", "Name", { required: true }), f("description", "Description")],
    nameOf: (x) => String(x.name ?? x.code ?? ""),
  },
  {
    id: "skill",
    table: "Skills",
    path: "/hrms/skills",
    noun: "skill",
    description: "The skills catalogue powers employee skill profiles.",
    empty: "No skills in the catalogue",
    view: "hrms.skill.view",
    manage: "hrms.skill.manage",
    columns: [
      ["Name", (x) => s(x.name)],
      ["Category", (x) => s(x.category)],
    ],
    fields: [f("name", "Name", { required: true }), f("category", "Category", { placeholder: "e.g. Engineering, Design" }), f("description", "Description")],
    nameOf: (x) => String(x.name ?? ""),
  },
];

export const dialogTitle = (k: StructureKind, editing: boolean) => `${editing ? "Edit" : "New"} ${k.noun}`;

/** Whether every required field holds text. */
export const complete = (k: StructureKind, v: Record<string, string>) => k.fields.every((x) => !x.required || (v[x.key] ?? "").trim() !== "");

/** The body: texts trimmed, blank optional fields left out (an edit never clears them), the rank a number. */
export function structureBody(k: StructureKind, v: Record<string, string>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const x of k.fields) {
    const t = (v[x.key] ?? "").trim();
    if (!t) continue;
    out[x.key] = x.number ? Number(t) : t;
  }
  return out;
}

export const deleteQuestion = (name: string) => `Delete "${name}"?`;
