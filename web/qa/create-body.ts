// The body of a new bug, bulk grouping and evidence sizes.

export interface BugForm {
  title: string;
  description: string;
  severity: string;
  priority: string;
  type: string;
  labels: string;
  components: string;
  assigneeId: string;
  taskId: string;
  sprintId: string;
  milestoneId: string;
  dueDate: string;
  shareWithClient: boolean;
  [extra: string]: string | boolean;
}

const splitList = (s: string) =>
  s
    .split(",")
    .map((x) => x.trim())
    .filter(Boolean);
const ID_OR_DATE = new Set(["assigneeId", "qaOwnerId", "taskId", "sprintId", "milestoneId", "parentBugId", "dueDate"]);

/** Every form field; lists split at commas; empty ids and dates left out; externals send no visibility. */
export function createBody(form: BugForm, external: boolean): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(form)) {
    if (k === "shareWithClient") continue;
    if (k === "labels" || k === "components") body[k] = splitList(String(v));
    else if (ID_OR_DATE.has(k) && !v) continue;
    else body[k] = v;
  }
  if (!external) {
    body.visibility = form.shareWithClient ? "client_visible" : "internal";
    if (form.type === "security" && form.shareWithClient) body.confirmSecurityShare = true;
  }
  return body;
}

/** Selected ids grouped by project, in first-seen order: one bulk request each. */
export function groupByProject(bugs: ReadonlyArray<{ id: string; projectId: string }>, selected: ReadonlySet<string>): Map<string, string[]> {
  const out = new Map<string, string[]>();
  for (const b of bugs) {
    if (!selected.has(b.id)) continue;
    out.set(b.projectId, [...(out.get(b.projectId) ?? []), b.id]);
  }
  return out;
}

export function bulkResultText(answers: ReadonlyArray<{ results: Array<{ ok: boolean }> }>): string {
  const failed = answers.reduce((n, a) => n + a.results.filter((r) => !r.ok).length, 0);
  return failed ? `Could not apply to ${failed} bug(s).` : "Bulk update applied.";
}

export function evidenceSize(bytes: number): string {
  if (bytes < 1_048_576) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

export const evidenceFailureText = (n: number) => `${n} evidence file${n === 1 ? "" : "s"} could not be attached. You can retry from the bug details.`;
