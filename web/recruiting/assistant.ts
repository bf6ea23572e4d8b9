// The job assistant without its screen: what is sent about the job, the answer's text turned into
// editor HTML, and suggested skills merged into the chips.
import { htmlText, type JobForm } from "./job-form";

export const ASSISTANT_ACTIONS = [
  { label: "Write description", hint: "Generate a full job description", action: "description", improve: false },
  { label: "Improve description", hint: "Rewrite the current description", action: "description", improve: true },
  { label: "Responsibilities", hint: "Generate key responsibilities", action: "responsibilities", improve: false },
  { label: "Requirements", hint: "Generate requirements & qualifications", action: "requirements", improve: false },
  { label: "Suggest skills", hint: "Fill required skills chips", action: "skills", improve: false },
  { label: "Interview questions", hint: "Suggest screening questions", action: "interview_questions", improve: false },
] as const;
export type AssistantAction = (typeof ASSISTANT_ACTIONS)[number];

export const generatingText = (action: string) => `Generating ${action.replace(/_/g, " ")}…`;

/** The `job` of a request: the form's essentials and the description's text (1,500 characters at most). */
export function assistantJob(f: JobForm, departmentName: string | null) {
  const min = f.minExperience.trim();
  const max = f.maxExperience.trim();
  return {
    title: f.title.trim() || "Untitled role",
    departmentName,
    workplaceType: f.workplaceType || null,
    employmentType: f.employmentType || null,
    experienceLevel: f.entryLevel ? "Entry-level / fresher" : min || max ? `${min || 0}–${max || "∞"} years` : null,
    skills: f.requiredSkills,
    summary: htmlText(f.description).slice(0, 1500),
  };
}

const escapeHtml = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

/** Inline marks of one escaped line: **bold**, *italic*, `code`. */
function inline(line: string): string {
  return escapeHtml(line)
    .replace(/`([^`]+)`/g, "<code>$1</code>")
    .replace(/\*\*([^*]+)\*\*/g, "<strong>$1</strong>")
    .replace(/\*([^*]+)\*/g, "<em>$1</em>");
}

/** The answer's text as editor HTML, line by line: headings, bullet and numbered lists, paragraphs. */
export function textToHtml(text: string): string {
  const out: string[] = [];
  let list: "ul" | "ol" | null = null;
  const close = () => {
    if (list) out.push(`</${list}>`);
    list = null;
  };
  const item = (kind: "ul" | "ol", body: string) => {
    if (list !== kind) {
      close();
      out.push(`<${kind}>`);
      list = kind;
    }
    out.push(`<li><p>${inline(body)}</p></li>`);
  };
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    let m: RegExpExecArray | null;
    if ((m = /^###\s+(.*)$/.exec(line))) {
      close();
      out.push(`<h3>${inline(m[1]!)}</h3>`);
    } else if ((m = /^##\s+(.*)$/.exec(line))) {
      close();
      out.push(`<h2>${inline(m[1]!)}</h2>`);
    } else if ((m = /^[-*•]\s+(.*)$/.exec(line))) item("ul", m[1]!);
    else if ((m = /^\d+[.)]\s+(.*)$/.exec(line))) item("ol", m[1]!);
    else if (line) {
      close();
      out.push(`<p>${inline(line)}</p>`);
    } else close();
  }
  close();
  return out.length ? out.join("") : "<p></p>";
}

/** Skills of an answer: split at line breaks and commas, list marks and numbers removed, 30 at most. */
export function parseSkills(text: string): string[] {
  return text
    .split(/[\n,]/)
    .map((s) => s.replace(/^[\s•*\-\d.()]+/, "").trim())
    .filter(Boolean)
    .slice(0, 30);
}

/** The required skills with the suggestions merged in (no duplicates ignoring case), 40 at most. */
export function mergeSkills(current: readonly string[], suggested: readonly string[]): { skills: string[]; added: number } {
  const skills = [...current];
  const have = new Set(current.map((s) => s.toLowerCase()));
  for (const s of suggested) {
    if (skills.length >= 40) break;
    if (have.has(s.toLowerCase())) continue;
    have.add(s.toLowerCase());
    skills.push(s);
  }
  return { skills, added: skills.length - current.length };
}
