// Starts the real executable in test mode and attaches Playwright to its browser over the
// DevTools port that test mode opens on 127.0.0.1. Every app launched here is watched for policy
// violations and uncaught page errors; any test during which one appeared fails (see guard.ts).
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, mkdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { chromium, type Browser, type Page } from "playwright-core";
import { watchPage } from "./guard.js";
import "./plain-devtools.js";

export const EXE = process.env.CORVANTA_EXE ?? join(import.meta.dirname, "../../build/corvanta");

// The splash's shortened minimum for tests that do not look at it (test mode only).
export const TEST_SPLASH_MS = "0";

export interface AppHome {
  root: string;
  env: NodeJS.ProcessEnv;
}

// Homes made by this file's tests: a browser profile weighs tens of megabytes, and a whole run makes
// hundreds, so they go when the file's process ends (a home outlives its app to test a restart).
const homes = new Set<string>();
process.on("exit", () => {
  for (const root of homes) rmSync(root, { recursive: true, force: true });
});

// A private HOME with XDG folders, so every test starts from a fresh profile (or reuses one to
// test what survives a restart).
export function newHome(): AppHome {
  const root = mkdtempSync(join(tmpdir(), "corvanta-e2e-"));
  homes.add(root);
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: root,
    XDG_CONFIG_HOME: join(root, ".config"),
    XDG_DATA_HOME: join(root, ".local/share"),
    XDG_CACHE_HOME: join(root, ".cache"),
  };
  for (const k of ["XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"]) mkdirSync(env[k]!, { recursive: true });
  return { root, env };
}

export interface RunningApp {
  proc: ChildProcess;
  browser: Browser;
  page: Page;
  home: AppHome;
  stdout: () => string;
  stderr: () => string;
  exited: Promise<number | null>;
  close: () => Promise<void>;
}

// Every app a test launched, so a suite can close whatever is still running after each test.
const launched = new Set<RunningApp>();

export async function closeLaunchedApps(): Promise<void> {
  const apps = [...launched];
  launched.clear();
  await Promise.all(apps.map((a) => a.close()));
}

/** Keeps an app out of the after-each clean-up (an app shared by the tests of a file). */
export function keepApp(app: RunningApp): void {
  launched.delete(app);
}

// The service origin apps are pointed at: the file's own service double (useServiceDouble sets it).
let serviceOrigin: string | undefined;
export function setServiceOrigin(origin: string | undefined): void {
  serviceOrigin = origin;
}

function childPids(pid: number): number[] {
  const out: number[] = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      if (Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === pid) out.push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

export function profileDir(home: AppHome): string {
  return join(home.env.XDG_DATA_HOME!, "com.vorlumex.corvanta", "webview");
}

export interface LaunchOptions {
  home?: AppHome;
  args?: string[];
  env?: NodeJS.ProcessEnv;
  /** Another executable (a copy the test may let the updater replace). */
  exe?: string;
  /** Keep the splash's real minimum instead of the test's short one. */
  realSplash?: boolean;
  /** At the normal priority, as a user runs it (benchmarks); tests run it a notch below. */
  normalPriority?: boolean;
}

export async function launchApp(opts: LaunchOptions = {}): Promise<RunningApp> {
  const home = opts.home ?? newHome();
  const portFile = join(profileDir(home), "DevToolsActivePort");
  // A port file left by an earlier run on this home would point at a dead port.
  rmSync(portFile, { force: true });
  let out = "";
  let err = "";
  const testEnv: NodeJS.ProcessEnv = {};
  if (!opts.realSplash) testEnv.CORVANTA_TEST_SPLASH_MS = TEST_SPLASH_MS;
  if (serviceOrigin) testEnv.CORVANTA_TEST_SERVICE_ORIGIN = serviceOrigin;
  // A notch below the test process: on a small machine the browsers' busy threads would otherwise
  // starve the file's own service double (its media server answers late and calls stall).
  const niceness = opts.normalPriority ? [] : ["-n", "5"];
  const proc = spawn("nice", [...niceness, opts.exe ?? EXE, "--test-mode", ...(opts.args ?? [])], {
    env: { ...home.env, ...testEnv, ...(opts.env ?? {}) },
    stdio: ["ignore", "pipe", "pipe"],
  });
  proc.stdout!.on("data", (d) => (out += d));
  proc.stderr!.on("data", (d) => (err += d));
  const exited = new Promise<number | null>((resolve) => proc.on("exit", (code) => resolve(code)));
  try {
    return await attach(
      proc,
      home,
      portFile,
      exited,
      () => out,
      () => err,
    );
  } catch (e) {
    // Nothing may outlive a failed launch: a running child would keep the test file from ending.
    proc.kill("SIGKILL");
    throw e;
  }
}

async function attach(
  proc: ChildProcess,
  home: AppHome,
  portFile: string,
  exited: Promise<number | null>,
  stdout: () => string,
  stderr: () => string,
): Promise<RunningApp> {
  let port = 0;
  for (let i = 0; i < 1200 && !port; i++) {
    if (proc.exitCode !== null) throw new Error(`corvanta exited early (${proc.exitCode}):\n${stderr()}`);
    if (existsSync(portFile)) port = Number(readFileSync(portFile, "utf8").split("\n")[0]) || 0;
    if (!port) await sleep(25);
  }
  if (!port) throw new Error(`no DevTools port after 30 s:\n${stderr()}`);
  // Generous: several browsers start at once when files run side by side on a busy machine.
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { timeout: 90_000 });
  let page: Page | undefined;
  for (let i = 0; i < 400 && !page; i++) {
    page = browser
      .contexts()
      .flatMap((c) => c.pages())
      .find((p) => p.url().startsWith("http://localhost:"));
    if (!page) await sleep(25);
  }
  if (!page) throw new Error("the app's page did not appear");
  await watchPage(page);
  // The bridge is installed before the first document runs; wait for the document itself.
  await page.waitForFunction(() => "__CORVANTA_HOST__" in window, undefined, { timeout: 30_000 });
  const close = async () => {
    launched.delete(running);
    // The browser runs in its own process group under the host: known now, while the host lives.
    const groups = childPids(proc.pid!);
    // Bounded: a page stuck in its own teardown can hold the DevTools close forever. The bounds'
    // timers must not keep the file's process alive once the app is gone: that held every file's
    // slot five seconds past its last test.
    const bound = () => sleep(5000, undefined, { ref: false });
    await Promise.race([browser.close().catch(() => {}), bound()]);
    if (proc.exitCode === null) {
      proc.kill("SIGTERM");
      await Promise.race([exited, bound()]);
      if (proc.exitCode === null) proc.kill("SIGKILL");
    }
    // A host killed outright leaves its browser behind, holding the host's output pipes open, and
    // an open pipe keeps the test file's process from ever ending.
    for (const pid of groups) {
      try {
        process.kill(-pid, "SIGKILL");
      } catch {
        // ended with the host
      }
    }
    proc.stdout?.destroy();
    proc.stderr?.destroy();
  };
  const running: RunningApp = { proc, browser, page, home, stdout, stderr, exited, close };
  launched.add(running);
  return running;
}
