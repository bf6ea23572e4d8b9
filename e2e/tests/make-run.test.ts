// What `make run` does before the app starts, on a small copy of the tree: the interface is built
// again only when something it is built from changed, and the local runner hands the app only the
// arguments meant for it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";

const repo = join(import.meta.dirname, "../..");

function tree(files: Record<string, string>): string {
  const root = mkdtempSync(join(tmpdir(), "corvanta-make-"));
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(root, path)), { recursive: true });
    writeFileSync(join(root, path), text);
  }
  return root;
}

test("the interface is built again only when web/, its packages' lock or the profile changed", () => {
  const root = tree({
    "web/app/main.tsx": "",
    "web/app/old.tsx": "",
    "web/package-lock.json": "",
    "web/node_modules/.installed": "",
    "web/node_modules/some-package/index.js": "",
    "config/profiles/local.json": "{}",
    "config/profiles/production.json": "{}",
  });
  copyFileSync(join(repo, "Makefile"), join(root, "Makefile"));
  try {
    // `make -q` answers 0 when the target is up to date, 1 when its recipe would run; it runs none.
    const upToDate = (...args: string[]) => spawnSync("make", ["-q", "-C", root, ...args, "dist/index.html"]).status === 0;
    assert.equal(upToDate(), false, "nothing built yet");
    mkdirSync(join(root, "dist"));
    writeFileSync(join(root, "dist/index.html"), "");
    // Everything before it: sources an hour old, the interface built after them.
    const hourAgo = new Date(Date.now() - 3600_000);
    for (const p of ["web/app/main.tsx", "web/app/old.tsx", "web/app", "web/package-lock.json", "web/node_modules/.installed", "web", "build/web-profile"])
      utimesSync(join(root, p), hourAgo, hourAgo);
    for (const p of ["config/profiles/local.json", "config/profiles/production.json", "config/profiles", "config"]) utimesSync(join(root, p), hourAgo, hourAgo);
    assert.equal(upToDate(), true, "nothing changed");
    // An installed package's file is not a source; the lock file that installs it is.
    writeFileSync(join(root, "web/node_modules/some-package/index.js"), "changed");
    assert.equal(upToDate(), true, "a file under node_modules changed");
    for (const [what, args] of [
      ["a source changed", ["-W", "web/app/main.tsx"]],
      ["the profile's file changed", ["-W", "config/profiles/local.json"]],
      ["the package lock changed", ["-W", "web/package-lock.json"]],
      ["another profile is asked for", ["PROFILE=production"]],
    ] as const)
      assert.equal(upToDate(...args), false, what);
    // Asked for once, the other profile is the mark's now: back to the first one, it is built again.
    assert.equal(upToDate(), false, "back to the first profile");
    utimesSync(join(root, "build/web-profile"), hourAgo, hourAgo);
    assert.equal(upToDate(), true, "the first profile, built");
    rmSync(join(root, "web/app/old.tsx"));
    assert.equal(upToDate(), false, "a source removed");
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});

test("the local runner passes the app only the arguments given after the executable", () => {
  // A copy of the runner without the double's sources starts no double.
  const root = tree({ "app.sh": '#!/bin/sh\necho "$#:$*"\n' });
  mkdirSync(join(root, "tools"));
  copyFileSync(join(repo, "tools/run-local.sh"), join(root, "tools/run-local.sh"));
  chmodSync(join(root, "app.sh"), 0o755);
  try {
    const run = (...args: string[]) => spawnSync("bash", [join(root, "tools/run-local.sh"), ...args], { cwd: root, encoding: "utf8" }).stdout.trim();
    assert.equal(run(join(root, "app.sh")), "0:");
    assert.equal(run("app.sh", "--minimized", "corvanta://x"), "2:--minimized corvanta://x");
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
