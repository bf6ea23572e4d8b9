// Seeded code workspaces: "Payments API" (live) that Ada created, with Milo as editor and Mira as
// reviewer, holding a few files; "Docs Review" (review mode) where Milo is an editor and so may
// only comment and suggest.
import { IDS } from "./seed.ts";
import { pid } from "./projects-seed.ts";

export type CodeRole = "owner" | "admin" | "editor" | "reviewer" | "viewer";
export const CODE_ROLES: CodeRole[] = ["owner", "admin", "editor", "reviewer", "viewer"];

export interface CodeFile {
  kind: "file" | "folder";
  content: string;
  version: number;
}
export interface CodeComment {
  id: string;
  path: string;
  startLine: number;
  endLine: number;
  body: string;
  status: "open" | "resolved";
  parentId: string | null;
  threadId: string;
  createdBy: string;
  createdAt: string;
  anchorStart: string | null;
  anchorEnd: string | null;
}
export interface CodeSuggestion {
  id: string;
  path: string;
  startLine: number;
  endLine: number;
  originalText: string;
  proposedText: string;
  status: "open" | "accepted" | "rejected";
  createdBy: string;
  createdAt: string;
}
export interface CodeWorkspace {
  id: string;
  organisationId: string;
  name: string;
  description: string;
  mode: "live" | "review";
  status: "active" | "archived";
  createdBy: string;
  members: Array<{ id: string; userId: string; role: CodeRole }>;
  projectId: string | null;
  channelId: string | null;
  defaultBranch: string | null;
  ciCommands: { test?: string; lint?: string; build?: string };
  updatedAt: string;
  createdAt: string;
  files: Map<string, CodeFile>;
  comments: CodeComment[];
  suggestions: CodeSuggestion[];
  activity: Array<{ id: string; actorId: string; summary: string; createdAt: string }>;
  taskLinks: Array<{ id: string; taskId: string }>;
  openedAt: Map<string, string>;
}

export const CODE_IDS = { payments: pid(0x7c, 1), review: pid(0x7c, 2) };

const INDEX_TS = `import { charge } from "./charge";

export function main(): void {
  const result = charge(1200, "EUR");
  console.log(result);
}
`;

export function seedCode(): Map<string, CodeWorkspace> {
  const U = IDS.users;
  const at = new Date(Date.now() - 3_600_000).toISOString();
  const files = (entries: Array<[string, string | null]>) =>
    new Map(
      entries.map(([p, c]): [string, CodeFile] => [p, c === null ? { kind: "folder", content: "", version: 1 } : { kind: "file", content: c, version: 1 }]),
    );
  const ws = (id: string, name: string, mode: "live" | "review", members: Array<[string, CodeRole]>, f: Map<string, CodeFile>): CodeWorkspace => ({
    id,
    organisationId: IDS.orgMain,
    name,
    description: "",
    mode,
    status: "active",
    createdBy: U.admin,
    members: members.map(([userId, role], i) => ({ id: pid(0x7d, i + 1 + (mode === "review" ? 10 : 0)), userId, role })),
    projectId: null,
    channelId: null,
    defaultBranch: null,
    ciCommands: {},
    updatedAt: at,
    createdAt: at,
    files: f,
    comments: [],
    suggestions: [],
    activity: [],
    taskLinks: [],
    openedAt: new Map(),
  });
  return new Map([
    [
      CODE_IDS.payments,
      ws(
        CODE_IDS.payments,
        "Payments API",
        "live",
        [
          [U.admin, "owner"],
          [U.member, "editor"],
          [U.mfa, "reviewer"],
        ],
        files([
          ["src", null],
          ["src/index.ts", INDEX_TS],
          ["src/charge.ts", "export function charge(amount: number, currency: string) {\n  return { amount, currency };\n}\n"],
          ["package.json", '{\n  "name": "payments-api",\n  "version": "1.0.0"\n}\n'],
          ["README.md", "# Payments API\n"],
        ]),
      ),
    ],
    [
      CODE_IDS.review,
      ws(
        CODE_IDS.review,
        "Docs Review",
        "review",
        [
          [U.admin, "owner"],
          [U.member, "editor"],
        ],
        files([["guide.md", "# Guide\n\nFirst line.\nSecond line.\n"]]),
      ),
    ],
  ]);
}

/** The language of a path, as the interface names it. */
export function languageOf(path: string): string {
  const name = path.slice(path.lastIndexOf("/") + 1);
  if (name.toLowerCase() === "dockerfile") return "dockerfile";
  const dot = name.lastIndexOf(".");
  if (dot <= 0) return "plaintext";
  const ext = name.slice(dot + 1).toLowerCase();
  return EXT[ext] ?? "plaintext";
}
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
