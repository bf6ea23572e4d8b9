// The highlighter is its own chunk, loaded on first use with only the snippet grammars registered.
// Its output (escaped code in spans) is cleaned down to span/class before anyone inserts it.
import DOMPurify from "dompurify";
import type { HLJSApi, LanguageFn } from "highlight.js";
import { GRAMMARS, grammarOf } from "./languages";
import { escapeCode } from "./snippet";

let loading: Promise<HLJSApi> | null = null;

// One import per grammar so the bundler includes exactly these.
const LOADERS: Record<string, () => Promise<{ default: LanguageFn }>> = {
  apache: () => import("highlight.js/lib/languages/apache"),
  bash: () => import("highlight.js/lib/languages/bash"),
  csharp: () => import("highlight.js/lib/languages/csharp"),
  c: () => import("highlight.js/lib/languages/c"),
  cpp: () => import("highlight.js/lib/languages/cpp"),
  clojure: () => import("highlight.js/lib/languages/clojure"),
  coffeescript: () => import("highlight.js/lib/languages/coffeescript"),
  css: () => import("highlight.js/lib/languages/css"),
  d: () => import("highlight.js/lib/languages/d"),
  dart: () => import("highlight.js/lib/languages/dart"),
  diff: () => import("highlight.js/lib/languages/diff"),
  django: () => import("highlight.js/lib/languages/django"),
  dockerfile: () => import("highlight.js/lib/languages/dockerfile"),
  elixir: () => import("highlight.js/lib/languages/elixir"),
  elm: () => import("highlight.js/lib/languages/elm"),
  erlang: () => import("highlight.js/lib/languages/erlang"),
  fsharp: () => import("highlight.js/lib/languages/fsharp"),
  fortran: () => import("highlight.js/lib/languages/fortran"),
  go: () => import("highlight.js/lib/languages/go"),
  graphql: () => import("highlight.js/lib/languages/graphql"),
  groovy: () => import("highlight.js/lib/languages/groovy"),
  haskell: () => import("highlight.js/lib/languages/haskell"),
  http: () => import("highlight.js/lib/languages/http"),
  ini: () => import("highlight.js/lib/languages/ini"),
  java: () => import("highlight.js/lib/languages/java"),
  javascript: () => import("highlight.js/lib/languages/javascript"),
  json: () => import("highlight.js/lib/languages/json"),
  julia: () => import("highlight.js/lib/languages/julia"),
  kotlin: () => import("highlight.js/lib/languages/kotlin"),
  lua: () => import("highlight.js/lib/languages/lua"),
  makefile: () => import("highlight.js/lib/languages/makefile"),
  markdown: () => import("highlight.js/lib/languages/markdown"),
  matlab: () => import("highlight.js/lib/languages/matlab"),
  nginx: () => import("highlight.js/lib/languages/nginx"),
  objectivec: () => import("highlight.js/lib/languages/objectivec"),
  perl: () => import("highlight.js/lib/languages/perl"),
  php: () => import("highlight.js/lib/languages/php"),
  plaintext: () => import("highlight.js/lib/languages/plaintext"),
  powershell: () => import("highlight.js/lib/languages/powershell"),
  properties: () => import("highlight.js/lib/languages/properties"),
  python: () => import("highlight.js/lib/languages/python"),
  r: () => import("highlight.js/lib/languages/r"),
  ruby: () => import("highlight.js/lib/languages/ruby"),
  rust: () => import("highlight.js/lib/languages/rust"),
  scala: () => import("highlight.js/lib/languages/scala"),
  shell: () => import("highlight.js/lib/languages/shell"),
  smalltalk: () => import("highlight.js/lib/languages/smalltalk"),
  sql: () => import("highlight.js/lib/languages/sql"),
  swift: () => import("highlight.js/lib/languages/swift"),
  typescript: () => import("highlight.js/lib/languages/typescript"),
  vbnet: () => import("highlight.js/lib/languages/vbnet"),
  xml: () => import("highlight.js/lib/languages/xml"),
  yaml: () => import("highlight.js/lib/languages/yaml"),
};

export function loadHighlighter(): Promise<HLJSApi> {
  loading ??= (async () => {
    const hljs = (await import("highlight.js/lib/core")).default;
    const grammars = await Promise.all(GRAMMARS.map(async (name) => [name, (await LOADERS[name]!()).default] as const));
    for (const [name, fn] of grammars) hljs.registerLanguage(name, fn);
    return hljs;
  })();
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

export const LOADER_NAMES = Object.keys(LOADERS);
