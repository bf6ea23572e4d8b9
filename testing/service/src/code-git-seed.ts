// The simulated git provider's repositories: in memory, never the network. "acme/payments-api"
// (private) has "main" and "feature/refunds"; "acme/docs" is public with "main" only. A commit's
// sha is the SHA-1 of its tree, so equal trees give equal shas.
import { createHash } from "node:crypto";

/** The only token the simulated provider accepts. */
export const GIT_TEST_TOKEN = "ghp_corvanta_test_token";

export interface GitCommit {
  sha: string;
  message: string;
  author: string;
  date: string;
}
export interface GitBranch {
  files: Map<string, string>;
  commits: GitCommit[];
}
export interface GitRepo {
  externalId: string;
  fullName: string;
  isPrivate: boolean;
  defaultBranch: string;
  branches: Map<string, GitBranch>;
}

/** SHA-1 of a tree: paths in order, each with its content. */
export function treeSha(files: Map<string, string>): string {
  const h = createHash("sha1");
  for (const p of [...files.keys()].sort()) h.update(p).update("\0").update(files.get(p)!).update("\0");
  return h.digest("hex");
}

const MAIN_FILES: Array<[string, string]> = [
  ["src/index.ts", 'import { charge } from "./charge";\n\nexport function main(): void {\n  console.log(charge(1200, "EUR"));\n}\n'],
  ["src/charge.ts", "export function charge(amount: number, currency: string) {\n  return { amount, currency };\n}\n"],
  ["package.json", '{\n  "name": "payments-api",\n  "version": "1.0.0"\n}\n'],
  ["README.md", "# Payments API\n"],
];

export function seedGitRepos(): Map<string, GitRepo> {
  const day = (n: number) => new Date(Date.now() - n * 86_400_000).toISOString();
  const branch = (entries: Array<[string, string]>, messages: string[]): GitBranch => {
    const files = new Map(entries);
    const sha = treeSha(files);
    // Older commits get derived shas: their trees are not kept.
    const commits = messages.map((message, i) => ({
      sha:
        i === 0
          ? sha
          : createHash("sha1")
              .update(sha + i)
              .digest("hex"),
      message,
      author: "Ada Admin",
      date: day(i + 1),
    }));
    return { files, commits };
  };
  const refunds = MAIN_FILES.map(([p, c]): [string, string] => [p, p === "README.md" ? "# Payments API\n\nNow with refunds.\n" : c]);
  refunds.push(["src/refund.ts", "export function refund(id: string) {\n  return { id, refunded: true };\n}\n"]);
  const repos: GitRepo[] = [
    {
      externalId: "1001",
      fullName: "acme/payments-api",
      isPrivate: true,
      defaultBranch: "main",
      branches: new Map([
        ["main", branch(MAIN_FILES, ["Add charge", "Initial commit"])],
        ["feature/refunds", branch(refunds, ["Add refunds", "Add charge", "Initial commit"])],
      ]),
    },
    {
      externalId: "1002",
      fullName: "acme/docs",
      isPrivate: false,
      defaultBranch: "main",
      branches: new Map([["main", branch([["guide.md", "# Guide\n"]], ["Initial commit"])]]),
    },
  ];
  return new Map(repos.map((r) => [r.fullName, r]));
}

/** Per-file line counts between two trees: lines only in one side count as added or deleted. */
export function diffTrees(base: Map<string, string>, head: Map<string, string>) {
  const out: Array<{ path: string; status: "added" | "modified" | "removed"; additions: number; deletions: number }> = [];
  for (const path of [...new Set([...base.keys(), ...head.keys()])].sort()) {
    const a = base.get(path),
      b = head.get(path);
    if (a === b) continue;
    const { additions, deletions } = lineCounts(a ?? "", b ?? "");
    out.push({ path, status: a === undefined ? "added" : b === undefined ? "removed" : "modified", additions, deletions });
  }
  return out;
}

/** Lines added and removed, from the longest common subsequence of the two texts' lines. */
export function lineCounts(a: string, b: string): { additions: number; deletions: number } {
  const x = a ? a.replace(/\n$/, "").split("\n") : [],
    y = b ? b.replace(/\n$/, "").split("\n") : [];
  let prev = new Array<number>(y.length + 1).fill(0);
  for (let i = 1; i <= x.length; i++) {
    const cur = new Array<number>(y.length + 1).fill(0);
    for (let j = 1; j <= y.length; j++) cur[j] = x[i - 1] === y[j - 1] ? prev[j - 1]! + 1 : Math.max(prev[j]!, cur[j - 1]!);
    prev = cur;
  }
  const common = prev[y.length]!;
  return { additions: y.length - common, deletions: x.length - common };
}
