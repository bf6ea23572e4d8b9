// The language of a file from its path: a file named "dockerfile" (any case), else by extension;
// no extension (or only a leading dot) is plain text.
const EXT: Record<string, string> = {
  ts: "typescript",
  tsx: "typescript",
  js: "javascript",
  jsx: "javascript",
  mjs: "javascript",
  cjs: "javascript",
  json: "json",
  jsonc: "json",
  html: "html",
  htm: "html",
  css: "css",
  scss: "scss",
  less: "less",
  py: "python",
  java: "java",
  go: "go",
  rs: "rust",
  cs: "csharp",
  cpp: "cpp",
  h: "cpp",
  hpp: "cpp",
  c: "c",
  sql: "sql",
  md: "markdown",
  mdx: "markdown",
  yml: "yaml",
  yaml: "yaml",
  toml: "ini",
  ini: "ini",
  xml: "xml",
  sh: "shell",
  bash: "shell",
  zsh: "shell",
  graphql: "graphql",
  vue: "vue",
  svelte: "html",
  php: "php",
  rb: "ruby",
  kt: "kotlin",
  swift: "swift",
};

export function fileName(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

export function languageOf(path: string): string {
  const name = fileName(path);
  if (name.toLowerCase() === "dockerfile") return "dockerfile";
  const dot = name.lastIndexOf(".");
  if (dot <= 0) return "plaintext";
  return EXT[name.slice(dot + 1).toLowerCase()] ?? "plaintext";
}

/** Languages whose services (completion, diagnostics) run besides colouring. */
export const RICH_LANGUAGES = new Set(["json", "css", "scss", "less", "html", "typescript", "javascript"]);
