// Code workspaces and a simulated git provider: provider connections (saved only with the test
// token, which is never returned), a workspace's repository, branches, history, compare, a file at
// a ref, pull into the workspace and commit from it. In memory; nothing leaves the machine.
import type { Ctx, Reply, Request } from "../context.ts";
import { newId, now } from "../store.ts";
import { orgCaller } from "./projects.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { closeLiveRoom, setRepositoryOf, spaceAccess, type Need } from "./code.ts";
import type { CodeWorkspace } from "../code-seed.ts";
import { diffTrees, GIT_TEST_TOKEN, seedGitRepos, treeSha, type GitRepo } from "../code-git-seed.ts";

interface Connection {
  id: string;
  organisationId: string;
  name: string;
  provider: "github";
  token: string;
}
interface Link {
  id: string;
  connectionId: string;
  fullName: string;
}

let repos = seedGitRepos();
let connections = new Map<string, Connection>();
/** Workspace id → its connected repository. */
let links = new Map<string, Link>();
/** The repository a workspace is connected to, or null (the pull-request module reads it). */
export function repoOfWorkspace(workspaceId: string): GitRepo | null {
  const l = links.get(workspaceId);
  return (l && repos.get(l.fullName)) ?? null;
}

/** Told when a branch gets a new head commit; the pull-request module re-runs CI with it. */
export type HeadMoved = (repo: GitRepo, branch: string, userId: string) => void;
let headMoved: HeadMoved = () => {};
export function setHeadMoved(fn: HeadMoved): void {
  headMoved = fn;
}

/** A branch name git would take: plain segments of letters, digits and ._-/ with no "..". */
export function validBranch(name: unknown): name is string {
  return (
    typeof name === "string" &&
    /^[A-Za-z0-9._/-]+$/.test(name) &&
    !name.includes("..") &&
    !name.includes("//") &&
    !name.startsWith("/") &&
    !name.endsWith("/") &&
    !name.startsWith("-") &&
    !name.endsWith(".lock")
  );
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  ctx.onReset(() => {
    repos = seedGitRepos();
    connections = new Map();
    links = new Map();
  });
  setRepositoryOf((w) => {
    const l = links.get(w.id);
    const repo = l && repos.get(l.fullName);
    if (!l || !repo) return null;
    return {
      repositoryId: l.id,
      repository: { name: repo.fullName, provider: "github", url: `https://github.com/${repo.fullName}`, defaultBranch: repo.defaultBranch },
    };
  });

  const emit = (w: CodeWorkspace, event: string, payload: Record<string, unknown> = {}) =>
    realtimeOf(ctx).emit(event, { workspaceId: w.id, ...payload }, "code-workspace:" + w.id);
  const log = (w: CodeWorkspace, actorId: string, summary: string) => {
    w.activity.unshift({ id: newId(), actorId, summary, createdAt: now() });
    w.updatedAt = now();
  };
  const connView = (c: Connection) => ({ id: c.id, name: c.name, provider: c.provider });
  /** The workspace and its connected repository, or answers itself. */
  const repoFor = (req: Request, res: Reply, need: Need = "member") => {
    const s = spaceAccess(ctx, req, res, need);
    if (!s) return;
    const l = links.get(s.w.id);
    const repo = l && repos.get(l.fullName);
    if (!repo) return void res.error(404, "No repository is connected", "NOT_FOUND");
    return { ...s, repo };
  };
  /** A named branch of the repository (the default when the name is missing), or answers 404. */
  const branchOf = (repo: GitRepo, name: string | null | undefined, res: Reply) => {
    const b = repo.branches.get(name || repo.defaultBranch);
    if (!b) res.error(404, "Branch not found", "NOT_FOUND");
    return b;
  };

  // ---- provider connections ----------------------------------------------------------------

  r.get("/code/connections", (req, res) => {
    const who = orgCaller(ctx, req, res, "collaboration.code.view");
    if (who) res.json([...connections.values()].filter((c) => c.organisationId === who.orgId).map(connView));
  });
  r.post("/code/connections", (req, res) => {
    const who = orgCaller(ctx, req, res, "collaboration.code.view");
    if (!who) return;
    const b = req.body ?? {};
    if (b.provider !== "github") return res.error(400, ["provider must be github"]);
    if (typeof b.token !== "string" || !b.token) return res.error(400, ["token should not be empty"]);
    if (b.token !== GIT_TEST_TOKEN) return res.error(400, "The provider refused this token", "BAD_REQUEST");
    const name = typeof b.name === "string" && b.name.trim() ? b.name.trim() : "GitHub";
    const c: Connection = { id: newId(), organisationId: who.orgId, name, provider: "github", token: b.token };
    connections.set(c.id, c);
    res.json(connView(c), 201);
  });
  r.get("/code/connections/:id/repositories", (req, res) => {
    const who = orgCaller(ctx, req, res, "collaboration.code.view");
    if (!who) return;
    const c = connections.get(req.params.id!);
    if (!c || c.organisationId !== who.orgId) return res.error(404, "Connection not found", "NOT_FOUND");
    res.json([...repos.values()].map((x) => ({ externalId: x.externalId, fullName: x.fullName, isPrivate: x.isPrivate })));
  });

  // ---- a workspace's repository ------------------------------------------------------------

  const W = "/code/workspaces/:id/repository";
  r.post(W, (req, res) => {
    const s = spaceAccess(ctx, req, res, "manage");
    if (!s) return;
    const { connectionId, repoFullName } = req.body ?? {};
    const c = typeof connectionId === "string" ? connections.get(connectionId) : undefined;
    if (!c || c.organisationId !== s.orgId) return res.error(404, "Connection not found", "NOT_FOUND");
    const repo = typeof repoFullName === "string" ? repos.get(repoFullName) : undefined;
    if (!repo) return res.error(404, "Repository not found", "NOT_FOUND");
    links.set(s.w.id, { id: newId(), connectionId: c.id, fullName: repo.fullName });
    log(s.w, s.user.id, `connected ${repo.fullName}`);
    emit(s.w, "code.repository.connected", { repository: repo.fullName });
    res.json({ repositoryId: links.get(s.w.id)!.id, fullName: repo.fullName }, 201);
  });
  r.delete(W, (req, res) => {
    const s = repoFor(req, res, "manage");
    if (!s) return;
    links.delete(s.w.id);
    log(s.w, s.user.id, `disconnected ${s.repo.fullName}`);
    emit(s.w, "code.repository.disconnected");
    res.empty(204);
  });

  r.get(W + "/branches", (req, res) => {
    const s = repoFor(req, res);
    if (s) res.json([...s.repo.branches.keys()].map((name) => ({ name, isDefault: name === s.repo.defaultBranch })));
  });
  r.post(W + "/branches", (req, res) => {
    const s = repoFor(req, res, "edit");
    if (!s) return;
    const { name, fromRef } = req.body ?? {};
    if (!validBranch(name)) return res.error(400, ["name is not a valid branch name"]);
    const from = branchOf(s.repo, typeof fromRef === "string" ? fromRef : null, res);
    if (!from) return;
    if (s.repo.branches.has(name)) return res.error(409, "A branch with this name already exists", "CONFLICT");
    s.repo.branches.set(name, { files: new Map(from.files), commits: [...from.commits] });
    log(s.w, s.user.id, `created the branch ${name}`);
    res.json({ name, isDefault: false }, 201);
  });
  r.get(W + "/commits", (req, res) => {
    const s = repoFor(req, res);
    const b = s && branchOf(s.repo, req.query.get("ref"), res);
    if (b) res.json(b.commits);
  });
  r.get(W + "/diff", (req, res) => {
    const s = repoFor(req, res);
    if (!s) return;
    const base = branchOf(s.repo, req.query.get("base"), res);
    const head = base && branchOf(s.repo, req.query.get("head"), res);
    if (base && head) res.json(diffTrees(base.files, head.files));
  });
  r.get(W + "/file", (req, res) => {
    const s = repoFor(req, res);
    const b = s && branchOf(s.repo, req.query.get("ref"), res);
    if (!b) return;
    const path = req.query.get("path") ?? "";
    const content = b.files.get(path);
    if (content === undefined) return res.error(404, "File not found", "NOT_FOUND");
    res.json({ path, ref: req.query.get("ref") || s!.repo.defaultBranch, content });
  });

  /** The workspace becomes the branch's tree: changed files move their version on, others go. */
  r.post(W + "/pull", (req, res) => {
    const s = repoFor(req, res, "edit");
    if (!s) return;
    const ref = typeof req.body?.ref === "string" && req.body.ref ? req.body.ref : (s.w.defaultBranch ?? s.repo.defaultBranch);
    const b = branchOf(s.repo, ref, res);
    if (!b) return;
    const w = s.w;
    const folders = new Set<string>();
    for (const p of b.files.keys()) {
      const parts = p.split("/");
      for (let i = 1; i < parts.length; i++) folders.add(parts.slice(0, i).join("/"));
    }
    for (const [p, f] of [...w.files]) {
      const keep = f.kind === "folder" ? folders.has(p) : b.files.has(p);
      if (!keep) {
        w.files.delete(p);
        closeLiveRoom(w.id, p);
      }
    }
    for (const p of folders) if (!w.files.has(p)) w.files.set(p, { kind: "folder", content: "", version: 1 });
    for (const [p, content] of b.files) {
      const f = w.files.get(p);
      if (!f || f.kind !== "file") w.files.set(p, { kind: "file", content, version: 1 });
      else if (f.content !== content) {
        f.content = content;
        f.version += 1;
        closeLiveRoom(w.id, p);
      }
    }
    log(w, s.user.id, `pulled ${ref}`);
    emit(w, "code.repository.synced", { branch: ref });
    res.json({ imported: b.files.size, branch: ref });
  });
  r.post(W + "/commit", (req, res) => {
    const s = repoFor(req, res, "edit");
    if (!s) return;
    const { message, branch } = req.body ?? {};
    if (typeof message !== "string" || !message.trim()) return res.error(400, ["message should not be empty"]);
    const name = typeof branch === "string" && branch ? branch : (s.w.defaultBranch ?? s.repo.defaultBranch);
    const b = branchOf(s.repo, name, res);
    if (!b) return;
    const files = new Map([...s.w.files].filter(([, f]) => f.kind === "file").map(([p, f]) => [p, f.content]));
    const sha = treeSha(files);
    const author = ctx.store.users.get(s.user.id);
    b.files = files;
    b.commits.unshift({ sha, message: message.trim(), author: author ? `${author.firstName} ${author.lastName}`.trim() : s.user.id, date: now() });
    log(s.w, s.user.id, `committed ${files.size} files to ${name}`);
    headMoved(s.repo, name, s.user.id);
    res.json({ files: files.size, branch: name, sha });
  });
}
