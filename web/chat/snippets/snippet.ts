// The snippet message format, its file name and language detection.
import { extensionOf } from "./languages";

const FENCE = "```";

/** One message: the comment (if any) and a line break, then the fenced code with "lang|title". */
export function snippetMessage(comment: string, lang: string, title: string, code: string): string {
  const cleanTitle = title.replace(/[|\r\n]+/g, " ").trim();
  const head = FENCE + lang + (cleanTitle ? "|" + cleanTitle : "");
  const body = head + "\n" + code.replace(/\s+$/, "") + "\n" + FENCE;
  return comment.trim() ? comment.trim() + "\n" + body : body;
}

export function snippetFileName(title: string, lang: string | null | undefined): string {
  const base = (title || "Untitled").replace(/[\\/:*?"<>|\r\n]+/g, " ").trim() || "Untitled";
  return base + "." + extensionOf(lang);
}

/** Too little text → none; JSON-looking text that parses → "json"; else the highlighter's guess. */
export function detectLanguage(code: string, auto: (code: string) => string | null | undefined): string | null {
  if (code.replace(/\s/g, "").length < 4) return null;
  const t = code.trim();
  if (t.startsWith("[") || t.startsWith("{")) {
    try {
      JSON.parse(t);
      return "json";
    } catch {
      // not JSON: let the highlighter guess
    }
  }
  return auto(code) || null;
}

/** Lines shown before "Show All": more than this many are cut. */
export const SNIPPET_CUT = 10;

export function escapeCode(code: string): string {
  return code.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}
