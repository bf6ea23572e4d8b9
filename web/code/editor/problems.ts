// Diagnostics of the rich languages for the "Problems" list: JSON parse errors, and syntax errors
// from the parse tree for the others. Type checking is not done.
import { syntaxTree } from "@codemirror/language";
import type { Diagnostic } from "@codemirror/lint";
import type { EditorView } from "@codemirror/view";
import { RICH_LANGUAGES } from "../language";

export interface Problem {
  line: number;
  column: number;
  message: string;
}

function jsonProblems(view: EditorView): Diagnostic[] {
  const text = view.state.doc.toString();
  if (!text.trim()) return [];
  // The parse tree places the error; the parser's message covers what the grammar lets through.
  const fromTree = treeProblems(view);
  if (fromTree.length) return fromTree;
  try {
    JSON.parse(text);
    return [];
  } catch (e) {
    const msg = e instanceof Error ? e.message : "Invalid JSON";
    const m = /position (\d+)/.exec(msg);
    const pos = m ? Math.min(Number(m[1]), text.length) : text.length;
    return [{ from: pos, to: pos, severity: "error", message: msg }];
  }
}

function treeProblems(view: EditorView): Diagnostic[] {
  const out: Diagnostic[] = [];
  syntaxTree(view.state).iterate({
    enter: (n) => {
      if (!n.type.isError) return;
      out.push({ from: n.from, to: Math.max(n.to, n.from), severity: "error", message: "Syntax error" });
      if (out.length >= 100) return false;
    },
  });
  return out;
}

/** The lint source for a language, or null when it has no services. */
export function problemSource(lang: string): ((view: EditorView) => Diagnostic[]) | null {
  if (!RICH_LANGUAGES.has(lang)) return null;
  return lang === "json" ? jsonProblems : treeProblems;
}

export function toProblems(view: EditorView, ds: readonly Diagnostic[]): Problem[] {
  return ds.map((d) => {
    const line = view.state.doc.lineAt(Math.min(d.from, view.state.doc.length));
    return { line: line.number, column: d.from - line.from + 1, message: d.message };
  });
}
