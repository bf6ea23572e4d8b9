// The snippet picker's languages: label, highlighter value and file extension.
export interface Language {
  label: string;
  value: string;
  ext: string;
}

const ROWS = `Apache apache conf;Bash bash sh;C# csharp cs;C c c;C++ cpp cpp;Clojure clojure clj;CoffeeScript coffeescript coffee;CSS css css;D d d;Dart dart dart;Diff diff diff;Django django django;Dockerfile dockerfile dockerfile;Elixir elixir ex;Elm elm elm;Erlang erlang erl;F# fsharp fs;Fortran fortran f90;Go go go;GraphQL graphql graphql;Groovy groovy groovy;Haskell haskell hs;HTML html html;HTTP http http;Ini ini ini;Java java java;JavaScript javascript js;JSON json json;Julia julia jl;Kotlin kotlin kt;Lua lua lua;Makefile makefile mk;Markdown markdown md;MATLAB matlab m;Nginx nginx conf;Objective-C objectivec m;Perl perl pl;PHP php php;Plain_text _ txt;PowerShell powershell ps1;Properties properties properties;Python python py;R r r;Ruby ruby rb;Rust rust rs;Scala scala scala;Shell shell sh;Smalltalk smalltalk st;SQL sql sql;Swift swift swift;TypeScript typescript ts;VB.NET vbnet vb;XML xml xml;YAML yaml yml`;

export const LANGUAGES: Language[] = ROWS.split(";").map((row) => {
  const [label, value, ext] = row.split(" ") as [string, string, string];
  return { label: label.replace("_", " "), value: value === "_" ? "" : value, ext };
});

/** The grammar behind a value ("html" uses xml, the empty value plain text). */
export function grammarOf(value: string): string {
  if (value === "html") return "xml";
  return value || "plaintext";
}

/** Grammars the highlighter registers: every value's grammar, once. */
export const GRAMMARS: string[] = [...new Set(LANGUAGES.map((l) => grammarOf(l.value)))];

export function extensionOf(lang: string | null | undefined): string {
  if (!lang) return "txt";
  return LANGUAGES.find((l) => l.value === lang)?.ext ?? lang;
}

export function labelOf(lang: string | null | undefined): string {
  return LANGUAGES.find((l) => l.value === (lang ?? ""))?.label ?? (lang || "Plain text");
}
