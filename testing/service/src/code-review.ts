// The simulated AI review: findings come from the lines a change adds, by pattern. A TODO is
// info, `eval(` is high (with a fix), console output is low (with a fix).

export interface Finding {
  id: string;
  severity: "critical" | "high" | "medium" | "low" | "info";
  title: string;
  body: string;
  path: string;
  startLine: number;
  endLine: number;
  suggestedFix: string | null;
  status: "open" | "resolved" | "dismissed" | "false_positive";
}

const RULES: Array<{ test: RegExp; severity: Finding["severity"]; title: string; body: string; fix(line: string): string | null }> = [
  {
    test: /\beval\(/,
    severity: "high",
    title: "Use of eval",
    body: "eval runs any text as code; parse the data instead.",
    fix: (l) => l.replace(/\beval\(/g, "JSON.parse("),
  },
  {
    test: /\bconsole\.log\(/,
    severity: "low",
    title: "Console output left in the code",
    body: "Debug output reaches the logs of every caller.",
    fix: (l) => l.replace(/console\.log\(/g, "logger.debug("),
  },
  { test: /\bTODO\b/, severity: "info", title: "Unfinished work (TODO)", body: "A TODO is left in the change.", fix: () => null },
];

/** Findings of the lines in `head` that `base` does not have at all, file by file in path order. */
export function findingsOf(base: Map<string, string>, head: Map<string, string>): Array<Omit<Finding, "id">> {
  const out: Array<Omit<Finding, "id">> = [];
  for (const path of [...head.keys()].sort()) {
    const text = head.get(path)!;
    if (base.get(path) === text) continue;
    const old = new Set((base.get(path) ?? "").split("\n"));
    text.split("\n").forEach((line, i) => {
      if (old.has(line)) return;
      for (const r of RULES) {
        if (!r.test.test(line)) continue;
        out.push({ severity: r.severity, title: r.title, body: r.body, path, startLine: i + 1, endLine: i + 1, suggestedFix: r.fix(line), status: "open" });
      }
    });
  }
  return out;
}
