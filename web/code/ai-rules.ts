// Rules of AI Insights: an answer split at fenced code blocks, and what the impact check asks for.

export type AnswerPart = { kind: "text"; text: string } | { kind: "code"; lang: string; code: string };

/** Text paragraphs and fenced code blocks in their order; an unclosed fence runs to the end. */
export function splitAnswer(result: string): AnswerPart[] {
  const parts: AnswerPart[] = [];
  const paragraphs = (t: string) => {
    for (const p of t.split(/\n\s*\n/)) if (p.trim()) parts.push({ kind: "text", text: p.trim() });
  };
  const fence = /```([^\n`]*)\n([\s\S]*?)(?:\n```|$)/g;
  let at = 0;
  for (let m = fence.exec(result); m; m = fence.exec(result)) {
    paragraphs(result.slice(at, m.index));
    parts.push({ kind: "code", lang: m[1]!.trim(), code: m[2]! });
    at = m.index + m[0].length;
  }
  paragraphs(result.slice(at));
  return parts;
}

/** A path when the input has a "/" or ends in a dot and letters, else a symbol. */
export function impactQuery(input: string): { path: string } | { symbol: string } {
  const v = input.trim();
  return v.includes("/") || /\.[A-Za-z]+$/.test(v) ? { path: v } : { symbol: v };
}

/** The language name of a fence label, as the editor's loader knows it. */
export function fenceLanguage(lang: string): string {
  const l = lang.toLowerCase();
  return (
    (
      {
        ts: "typescript",
        tsx: "typescript",
        js: "javascript",
        jsx: "javascript",
        py: "python",
        sh: "shell",
        bash: "shell",
        yml: "yaml",
        md: "markdown",
      } as Record<string, string>
    )[l] ?? l
  );
}
