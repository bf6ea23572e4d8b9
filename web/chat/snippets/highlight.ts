// The highlighter is its own chunk, loaded on first use with only the snippet grammars registered.
// Its output (escaped code in spans) is cleaned down to span/class before anyone inserts it.
import DOMPurify from "dompurify";
import type { HLJSApi } from "highlight.js";
import { GRAMMARS, grammarOf } from "./languages";
import { escapeCode } from "./snippet";

let loading: Promise<HLJSApi> | null = null;

export function loadHighlighter(): Promise<HLJSApi> {
  loading ??= import("./hljs-bundle").then((m) => m.default);
  loading.catch(() => (loading = null));
  return loading;
}

/** The highlighter's guess over the registered grammars, plain text excluded. */
export function autoLanguage(hljs: HLJSApi, code: string): string | null {
  const subset = GRAMMARS.filter((g) => g !== "plaintext");
  return hljs.highlightAuto(code, subset).language ?? null;
}

/** Highlighted HTML of code, limited to spans with classes; escaped plain text when that fails. */
export function highlightHtml(hljs: HLJSApi | null, code: string, lang: string): string {
  try {
    if (!hljs) throw new Error("no highlighter");
    const grammar = grammarOf(lang);
    const html = hljs.getLanguage(grammar) ? hljs.highlight(code, { language: grammar, ignoreIllegals: true }).value : escapeCode(code);
    return DOMPurify.sanitize(html, { ALLOWED_TAGS: ["span"], ALLOWED_ATTR: ["class"] });
  } catch {
    return escapeCode(code);
  }
}
