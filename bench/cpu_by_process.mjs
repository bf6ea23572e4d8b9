// Where a command's CPU goes, per kind of process: runs the command (e.g. the end-to-end suite) and
// reads /proc every 200 ms for every process under it, keeping each one's last user and system
// time, then prints a table per kind (the browser's main, renderer, GPU and utility processes, the
// host, the test runner — each end-to-end file's process, with its service double inside it —, Xvfb,
// the window manager, the session services). The CPU time of the processes the command itself
// reaped (the shell's `times`) is printed beside it; browsers whose host was killed are handed to
// init and are missing there, and what a process used after its last sample is missing here.
// A second table gives each end-to-end file's CPU: every process under the runner's child for that
// file (its apps, their browsers, its double), so a test author sees what a file costs.
// Usage: node bench/cpu_by_process.mjs -- <command> [args…]
//   e.g. node bench/cpu_by_process.mjs -- bash tools/with-test-env.sh bash -c 'cd e2e && CORVANTA_EXE=$PWD/../build/corvanta npm test --silent'
import { spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";

const args = process.argv.slice(process.argv.indexOf("--") + 1);
if (!args.length || !process.argv.includes("--")) {
  console.error("usage: node bench/cpu_by_process.mjs -- <command> [args…]");
  process.exit(2);
}
const TICK = 100; // USER_HZ on Linux

function kindOf(comm, cmdline) {
  const type = /--type=([a-z-]+)/.exec(cmdline)?.[1];
  if (/chrom/.test(comm) || /\/chromium\b/.test(cmdline)) {
    if (!type) return "browser: main";
    if (type === "renderer") return "browser: renderer";
    if (type === "gpu-process") return "browser: GPU";
    if (type === "utility") return `browser: utility (${/--utility-sub-type=[a-z_.]*\.([A-Za-z]+)/.exec(cmdline)?.[1] ?? "other"})`;
    return `browser: ${type}`;
  }
  if (comm === "corvanta" || /\/corvanta(\s|$)/.test(cmdline)) return "host";
  if (comm.startsWith("node") || comm === "MainThread") {
    if (/testing\/service/.test(cmdline)) return "service double";
    if (/--test\b|run-tests|vitest/.test(cmdline)) return "test runner";
    return "node (other)";
  }
  if (comm === "Xvfb") return "Xvfb";
  if (comm === "openbox") return "window manager";
  if (/^(dbus-daemon|pulseaudio|gnome-keyring|dbus-monitor|at-spi)/.test(comm)) return "session services";
  return comm;
}

const procs = new Map(); // pid → { kind, utime, stime }
const root = spawn("bash", ["-c", '"$@"; status=$?; times >&3; exit $status', "bash", ...args], { stdio: ["inherit", "inherit", "inherit", "pipe"] });
let timesText = "";
root.stdio[3].on("data", (d) => (timesText += d));

function children() {
  // Every process whose ancestry reaches the command's shell.
  const parent = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const rest = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(name), {
        ppid: Number(rest[1]),
        utime: Number(rest[11]),
        stime: Number(rest[12]),
        comm: stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")),
      });
    } catch {
      // ended while being read
    }
  }
  // The end-to-end file a process works for: the nearest ancestor whose command line names a test file.
  const fileOf = (pid) => {
    for (let p = pid, n = 0; p > 1 && n < 64; p = parent.get(p)?.ppid ?? 0, n++) {
      const known = procs.get(p)?.file;
      if (known !== undefined) return known;
      const file = testFileOf(p);
      if (file) return file;
    }
    return null;
  };
  const under = (pid) => {
    for (let p = pid, n = 0; p > 1 && n < 64; p = parent.get(p)?.ppid ?? 0, n++) if (p === root.pid) return true;
    return false;
  };
  // A process seen under the command stays counted after its parent ends and it is handed to init.
  return [...parent].filter(([pid]) => procs.has(pid) || under(pid)).map(([pid, s]) => [pid, s, procs.has(pid) ? undefined : fileOf(pid)]);
}

function cmdlineOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
  } catch {
    return [];
  }
}

// Node's test runner starts one process per file, with that file as its only test file and without --test.
function testFileOf(pid) {
  const args = cmdlineOf(pid);
  if (!/(^|\/)node$/.test(args[0] ?? "") || args.includes("--test")) return null;
  const files = args.filter((a) => a.endsWith(".test.ts") && !a.includes(" "));
  const file = files.length === 1 ? files[0] : null;
  return file ? file.replace(/^.*?\btests\//, "") : null;
}

function sample() {
  for (const [pid, s, file] of children()) {
    let entry = procs.get(pid);
    if (!entry) {
      const cmdline = cmdlineOf(pid).join(" ");
      entry = { kind: kindOf(s.comm, cmdline), file, utime: 0, stime: 0 };
      procs.set(pid, entry);
    }
    entry.utime = s.utime;
    entry.stime = s.stime;
  }
}
const timer = setInterval(sample, 200);
const started = Date.now();
root.on("exit", (code) => {
  clearInterval(timer);
  const wall = (Date.now() - started) / 1000;
  const byKind = new Map();
  for (const p of procs.values()) {
    const k = byKind.get(p.kind) ?? { user: 0, sys: 0, count: 0 };
    k.user += p.utime / TICK;
    k.sys += p.stime / TICK;
    k.count++;
    byKind.set(p.kind, k);
  }
  const rows = [...byKind].sort((a, b) => b[1].user + b[1].sys - (a[1].user + a[1].sys));
  const sum = rows.reduce((t, [, k]) => t + k.user + k.sys, 0);
  console.log(`\nCPU by kind of process (wall ${wall.toFixed(0)} s):`);
  console.log("| kind | processes | user s | system s | total s | share |\n|---|---|---|---|---|---|");
  for (const [kind, k] of rows) {
    console.log(
      `| ${kind} | ${k.count} | ${k.user.toFixed(1)} | ${k.sys.toFixed(1)} | ${(k.user + k.sys).toFixed(1)} | ${((100 * (k.user + k.sys)) / sum).toFixed(1)}% |`,
    );
  }
  const byFile = new Map();
  for (const p of procs.values()) if (p.file) byFile.set(p.file, (byFile.get(p.file) ?? 0) + (p.utime + p.stime) / TICK);
  if (byFile.size > 0) {
    console.log(`\nCPU by end-to-end file (${byFile.size} files):`);
    console.log("| file | CPU s |\n|---|---|");
    for (const [file, cpu] of [...byFile].sort((a, b) => b[1] - a[1])) console.log(`| ${file} | ${cpu.toFixed(1)} |`);
  }
  // `times` prints the shell's own line, then its children's: "0m1.5s 0m0.3s".
  const secs = (t) => t.split(/\s+/).map((x) => Number(/(\d+)m([\d.]+)s/.exec(x)?.[1] ?? 0) * 60 + Number(/(\d+)m([\d.]+)s/.exec(x)?.[2] ?? 0));
  const line = timesText.trim().split("\n").pop() ?? "";
  const [user, sys] = secs(line);
  console.log(`sampled ${sum.toFixed(1)} CPU-s; reaped by the command: ${user.toFixed(1)} user + ${sys.toFixed(1)} system = ${(user + sys).toFixed(1)} s`);
  process.exit(code ?? 1);
});
