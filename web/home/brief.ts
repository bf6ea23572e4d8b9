// The daily brief: the service answers either sections or prose with JSON somewhere inside; this
// turns any answer into sections of plain texts, and picks the points a card shows.
export interface BriefSection {
  title: string;
  items: string[];
}
export interface Brief {
  sections: BriefSection[];
  model: string;
}

const FAILED = "Failed to load daily brief.";
const NOTHING = "No activity to summarize.";

function sectionsOf(list: unknown[]): BriefSection[] {
  const out: BriefSection[] = [];
  for (const s of list) {
    const o = (s && typeof s === "object" ? s : {}) as { title?: unknown; items?: unknown };
    const title = (typeof o.title === "string" ? o.title.trim() : "") || "Brief";
    const raw = typeof o.items === "string" ? [o.items] : Array.isArray(o.items) ? o.items : [];
    const items = raw
      .filter((i): i is string => typeof i === "string")
      .map((i) => i.trim())
      .filter(Boolean);
    if (title === "Brief" && items.length === 0) continue;
    out.push({ title, items });
  }
  return out;
}

function parseSections(text: string): unknown[] | null {
  const attempt = (t: string) => {
    try {
      const v = JSON.parse(t) as { sections?: unknown };
      return v && typeof v === "object" && Array.isArray(v.sections) ? v.sections : null;
    } catch {
      return null;
    }
  };
  const whole = attempt(text);
  if (whole) return whole;
  const key = text.lastIndexOf('"sections"');
  if (key < 0) return null;
  const brace = text.lastIndexOf("{", key);
  return brace < 0 ? null : attempt(text.slice(brace));
}

export function normaliseBrief(answer: unknown): Brief {
  if (!answer || typeof answer !== "object" || Array.isArray(answer)) return { sections: [{ title: "Daily brief", items: [FAILED] }], model: "none" };
  const a = answer as { raw?: unknown; sections?: unknown; model?: unknown };
  const model = typeof a.model === "string" ? a.model : "none";
  let sections: BriefSection[] = [];
  if (typeof a.raw === "string") {
    const fenced = a.raw.match(/```(?:json)?\s*([\s\S]*?)```/i);
    const text = (fenced ? fenced[1]! : a.raw).trim();
    const list = parseSections(text);
    if (list) sections = sectionsOf(list);
  } else if (Array.isArray(a.sections)) sections = sectionsOf(a.sections);
  if (sections.length === 0) sections = [{ title: "Daily brief", items: [NOTHING] }];
  return { sections, model };
}

/** Points a card shows: items of all sections, without the placeholder ones, at most `max`. */
export function shownPoints(brief: Brief | undefined, max = 5, fallback: string[] = []): string[] {
  const items = (brief?.sections ?? [])
    .flatMap((s) => s.items)
    .filter((i) => !/failed to load|no activity to summarize/i.test(i))
    .slice(0, max);
  return items.length ? items : fallback.slice(0, max);
}
