// The simulated code AI: canned answers with a fenced code block, an index that counts files and
// symbols by pattern, and the impact of a change from the import graph of the workspace's files.
import type { CodeFile } from "./code-seed.ts";

export const AI_MODEL = "corvanta-code-sim";
const SYMBOL = /^\s*(?:export\s+)?(?:async\s+)?(function|class|interface|type|const)\s+([A-Za-z_$][\w$]*)/;
const IMPORT = /(?:import|export)\s[^"']*?from\s+["'](\.{1,2}\/[^"']+)["']/g;

type Files = Map<string, CodeFile>;
const sources = (files: Files) => [...files].filter(([, f]) => f.kind === "file");

export function symbolsOf(content: string) {
  return content.split("\n").flatMap((line, i) => {
    const m = SYMBOL.exec(line);
    return m ? [{ kind: m[1]!, name: m[2]!, startLine: i + 1 }] : [];
  });
}

export function indexOf(files: Files) {
  const all = sources(files);
  return { fileCount: all.length, symbolCount: all.reduce((n, [, f]) => n + symbolsOf(f.content).length, 0) };
}

/** The answer to an action on a file (or a question). */
export function answerOf(action: string, path: string | null, prompt: string, files: Files) {
  const f = path ? files.get(path) : undefined;
  const first = f?.content.split("\n").find((l) => l.trim()) ?? "";
  const head = action === "ask" ? `You asked: ${prompt.trim() || "(nothing)"}` : `${action[0]!.toUpperCase()}${action.slice(1)} of ${path ?? "the codebase"}.`;
  const result = `${head}\n\nThe file starts with the line below.\n\n\`\`\`${path?.endsWith(".ts") ? "ts" : ""}\n${first}\n\`\`\`\n\nNothing else stands out.`;
  return {
    action,
    model: AI_MODEL,
    result,
    contextFiles: f
      ? [path!]
      : sources(files)
          .slice(0, 2)
          .map(([p]) => p),
  };
}

const resolve = (from: string, spec: string, files: Files): string | null => {
  const parts = from.split("/").slice(0, -1);
  for (const s of spec.split("/")) {
    if (s === "..") parts.pop();
    else if (s !== ".") parts.push(s);
  }
  const base = parts.join("/");
  return [base, base + ".ts", base + ".tsx", base + ".js", base + "/index.ts"].find((p) => files.get(p)?.kind === "file") ?? null;
};

/** Files that import the roots, directly or through others, up to `limit`; tests among them are at risk. */
export function impactOf(files: Files, q: { path?: string; symbol?: string }, limit = 50) {
  const all = sources(files);
  const roots = q.path
    ? files.get(q.path)?.kind === "file"
      ? [q.path]
      : []
    : all.filter(([, f]) => symbolsOf(f.content).some((s) => s.name === q.symbol)).map(([p]) => p);
  const symbols = roots.flatMap((p) => symbolsOf(files.get(p)!.content).filter((s) => !q.symbol || s.name === q.symbol));
  const importers = new Map<string, string[]>();
  for (const [p, f] of all) {
    for (const m of f.content.matchAll(IMPORT)) {
      const to = resolve(p, m[1]!, files);
      if (to) importers.set(to, [...(importers.get(to) ?? []), p]);
    }
  }
  const seen = new Set(roots);
  const dependents: Array<{ path: string; depth: number }> = [];
  let frontier = roots,
    depth = 1,
    truncated = false;
  while (frontier.length && !truncated) {
    const next: string[] = [];
    for (const p of frontier) {
      for (const d of importers.get(p) ?? []) {
        if (seen.has(d)) continue;
        if (dependents.length >= limit) {
          truncated = true;
          break;
        }
        seen.add(d);
        dependents.push({ path: d, depth });
        next.push(d);
      }
    }
    frontier = next;
    depth++;
  }
  const tests = dependents.map((d) => d.path).filter((p) => /\.(test|spec)\.[jt]sx?$/.test(p));
  return { roots, symbols, dependents, truncated, tests };
}
