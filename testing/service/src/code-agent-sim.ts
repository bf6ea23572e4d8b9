// The simulated coding agent's decisions: which file a prompt changes, the note it writes there,
// the branch it works on and the order of its phases. No model is called and nothing is run.
import { languageOf, type CodeFile } from "./code-seed.ts";

export type AgentStatus = "queued" | "planning" | "editing" | "verifying" | "opening_pr" | "completed" | "failed" | "cancelled";
export const ACTIVE_STATUSES: AgentStatus[] = ["queued", "planning", "editing", "verifying", "opening_pr"];

/** The statuses a run walks through when nothing goes wrong. */
export const phasesOf = (createPr: boolean): AgentStatus[] => [
  "queued",
  "planning",
  "editing",
  "verifying",
  ...(createPr ? ["opening_pr" as const] : []),
  "completed",
];

/** How a line comment is written per language; languages without one are never edited. */
const COMMENT: Record<string, (t: string) => string> = {};
for (const l of ["typescript", "javascript", "java", "go", "rust", "csharp", "cpp", "c", "kotlin", "swift", "php", "scss", "less"])
  COMMENT[l] = (t) => `// ${t}`;
for (const l of ["python", "shell", "yaml", "ini", "ruby"]) COMMENT[l] = (t) => `# ${t}`;
for (const l of ["markdown", "html", "xml", "vue"]) COMMENT[l] = (t) => `<!-- ${t.replaceAll("--", "—")} -->`;
COMMENT.css = (t) => `/* ${t.replaceAll("*/", "* /")} */`;
COMMENT.sql = (t) => `-- ${t}`;

const editable = (path: string, f: CodeFile | undefined) => f?.kind === "file" && !!COMMENT[languageOf(path)];

/** The file the prompt names (by path or file name), else the first file, in path order, that takes a comment. */
export function targetFile(files: Map<string, CodeFile>, prompt: string): string | null {
  const paths = [...files.keys()].filter((p) => editable(p, files.get(p))).sort();
  const words = prompt
    .split(/[\s"'`()[\]{},;:]+/)
    .map((w) => w.replace(/[.!?]+$/, ""))
    .filter(Boolean);
  return paths.find((p) => words.includes(p)) ?? paths.find((p) => words.includes(p.slice(p.lastIndexOf("/") + 1))) ?? paths[0] ?? null;
}

/** The first line of the prompt, blanks collapsed, at most `max` characters. */
export function headline(prompt: string, max = 72): string {
  const line = (prompt.trim().split("\n")[0] ?? "").replace(/\s+/g, " ").trim();
  return line.length > max ? line.slice(0, max - 1).trimEnd() + "…" : line;
}

/** The comment line the agent writes at the top of the file it changes. */
export const noteLine = (path: string, prompt: string): string => COMMENT[languageOf(path)]!(`Agent: ${headline(prompt)}`);

/** "agent/" and up to five words of the prompt, then the run's first characters, so two runs never share one. */
export function branchName(prompt: string, runId: string): string {
  const slug = headline(prompt, 200)
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, " ")
    .trim()
    .split(" ")
    .filter(Boolean)
    .slice(0, 5)
    .join("-")
    .slice(0, 40)
    .replace(/-+$/, "");
  return `agent/${slug || "change"}-${runId
    .replace(/[^a-z0-9]/gi, "")
    .slice(0, 6)
    .toLowerCase()}`;
}
