// Hostile local input against the real executable: page calls that once crashed or hung the host,
// the SQL store and HTTP bridge kept to their scope, the single-instance channel against another
// user and a trickling peer, and popups and navigations that must not take the main window away.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync } from "node:fs";
import { connect, type Socket } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { setTimeout as sleep } from "node:timers/promises";
import type { Page } from "playwright-core";
import { homeRecordingLinks } from "../lib/links.js";
import { EXE, launchApp, newHome, type AppHome } from "../lib/app.js";
import { double, DOUBLE_URL, useServiceDouble } from "../lib/double.js";
import { invokeInPage } from "../lib/invoke.js";

type Host = {
  invoke: (cmd: string, args?: unknown) => Promise<unknown>;
  listen: (event: string, handler: (payload: unknown) => void) => Promise<() => void>;
};
type HostWindow = Window & { __CORVANTA_HOST__?: Host; __links?: unknown[] };

useServiceDouble();

const invoke = invokeInPage;

async function until<T>(what: () => Promise<T> | T, done: (v: T) => boolean, tries = 100): Promise<T> {
  let v = await what();
  for (let i = 0; i < tries && !done(v); i++) {
    await sleep(50);
    v = await what();
  }
  return v;
}

test("page input that once crashed or hung the host is answered, and the host lives on", async () => {
  const app = await launchApp();
  const page = app.page;

  // Deep nesting and lone surrogates are refused call by call; the rest of their batch is answered.
  const settled = await page.evaluate(async () => {
    const host = (window as HostWindow).__CORVANTA_HOST__!;
    let deep: unknown = 0;
    for (let i = 0; i < 200000; i++) deep = [deep];
    const calls = [
      host.invoke("greet", { name: "before" }),
      host.invoke("greet", { name: "cut \ud83d" }),
      host.invoke("greet", { name: "x", extra: deep }),
      host.invoke(""),
      host.invoke("greet", { name: "after" }),
    ];
    return (await Promise.allSettled(calls)).map((r) => (r.status === "fulfilled" ? { ok: true, value: r.value } : { ok: false, value: r.reason }));
  });
  assert.equal(settled[0]!.ok, true);
  assert.match(String(settled[0]!.value), /before/);
  assert.deepEqual(settled[1], { ok: false, value: "invalid args for command greet: a text holds a lone surrogate (not valid Unicode)" });
  assert.deepEqual(settled[2], { ok: false, value: "invalid args for command greet: values nest deeper than 256 levels" });
  assert.deepEqual(settled[3], { ok: false, value: "Command  not allowed by ACL" });
  assert.equal(settled[4]!.ok, true);
  assert.match(String(settled[4]!.value), /after/);

  // Arguments that are no object are the dispatcher's argument error.
  const chunkCases: [unknown, string][] = [
    [[1], "invalid type: sequence, expected a map"],
    [5, "invalid type: integer `5`, expected a map"],
    ["x", 'invalid type: string "x", expected a map'],
  ];
  for (const [args, inner] of chunkCases) {
    assert.deepEqual(await invoke(page, "get-microphone-chunk", args), {
      ok: false,
      value: 'invalid args `chunkSize` for command `"get-microphone-chunk"`: ' + inner,
    });
  }

  // The SQL store reaches only its own file.
  const elsewhere = mkdtempSync(join(tmpdir(), "corvanta-sql-"));
  const statements = [
    `ATTACH DATABASE '${elsewhere}/x.db' AS o; CREATE TABLE o.t(x)`,
    `VACUUM INTO '${elsewhere}/v.db'`,
    `ATTACH 'file:${elsewhere}/u.db?mode=rwc' AS u`,
  ];
  for (const query of statements) {
    const r = await invoke(page, "plugin:sql|execute", { db: "sqlite:corvanta.db", query, values: [] });
    assert.equal(r.ok, false, query);
    assert.match(String(r.value), /^(not authorized|authorization denied)$/, query);
  }
  assert.deepEqual(readdirSync(elsewhere), []);
  const rows = await invoke(page, "plugin:sql|select", { db: "sqlite:corvanta.db", query: "SELECT count(*) AS n FROM drafts", values: [] });
  assert.deepEqual(rows, { ok: true, value: [{ n: 0 }] });

  // The HTTP bridge sends its own Host (and no page-chosen origin); error texts show no password.
  const headers = [
    ["Host", "evil.example"],
    ["Origin", "https://evil.example"],
    ["Connection", "upgrade"],
    ["Accept", "text/x-probe"],
  ];
  const serviceHost = `localhost:${new URL(DOUBLE_URL).port}`;
  const rid = await invoke(page, "plugin:http|fetch", { clientConfig: { method: "GET", url: `http://${serviceHost}/health`, headers, data: null } });
  assert.equal(rid.ok, true, JSON.stringify(rid));
  const sent = await invoke(page, "plugin:http|fetch_send", { rid: rid.value });
  assert.equal((sent.value as { status: number }).status, 200);
  const logged = (await double.requests("/health")) as unknown as { headers: Record<string, string> }[];
  const probe = logged.find((e) => e.headers.accept === "text/x-probe");
  assert.ok(probe, JSON.stringify(logged));
  assert.equal(probe.headers.host, serviceHost);
  assert.equal(probe.headers.origin, undefined);
  const refused = await invoke(page, "plugin:http|fetch", {
    clientConfig: { method: "GET", url: "http://ada:s3cret@evil.example/x?t=1", headers: [], data: null },
  });
  assert.deepEqual(refused, { ok: false, value: "url not allowed on the configured scope: http://evil.example/x" });

  assert.match(String((await invoke(page, "greet", { name: "still here" })).value), /still here/);
  assert.equal(app.proc.exitCode, null);
});

// The socket name of a test-mode app: the user's id and the host's hash of its data folder.
function channelName(home: AppHome): string {
  let h = 1469598103934665603n;
  for (const b of Buffer.from(home.env.XDG_DATA_HOME!)) h = BigInt.asUintN(64, (h ^ BigInt(b)) * 0x100000001b3n);
  return `corvanta-${process.getuid!()}-${h.toString(16).padStart(16, "0")}`;
}

// A process of user "nobody" listening on the abstract name first; counts the bytes it is sent.
function squat(name: string): Promise<{ proc: ChildProcess; received: () => Promise<number> }> {
  const script = [
    "import select, socket, sys",
    "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)",
    "s.bind('\\0' + sys.argv[1]); s.listen(16)",
    "print('ready', flush=True)",
    "n, conns = 0, []",
    "while True:",
    "    r, _, _ = select.select([s, sys.stdin] + conns, [], [])",
    "    for x in r:",
    "        if x is s: conns.append(s.accept()[0])",
    "        elif x is sys.stdin:",
    "            if not sys.stdin.readline(): sys.exit(0)",
    "            print('received', n, flush=True)",
    "        else:",
    "            d = x.recv(65536); n += len(d)",
    "            if not d: conns.remove(x); x.close()",
  ].join("\n");
  const proc = spawn("setpriv", ["--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c", script, name], {
    stdio: ["pipe", "pipe", "inherit"],
    cwd: "/",
  });
  let out = "";
  proc.stdout!.on("data", (d) => (out += d));
  const received = async () => {
    proc.stdin!.write("?\n");
    const line = await until(
      () => out,
      (o) => /received \d+/.test(o),
    );
    return Number(/received (\d+)/.exec(line)![1]);
  };
  return until(
    () => out,
    (o) => o.includes("ready"),
  ).then(() => ({ proc, received }));
}

function secondLaunch(home: AppHome, args: string[]): Promise<number | null> {
  const proc = spawn(EXE, ["--test-mode", ...args], { env: home.env, stdio: "ignore" });
  return new Promise((resolve) => proc.on("exit", (code) => resolve(code)));
}

async function recordLinks(page: Page): Promise<void> {
  await page.evaluate(async () => {
    const w = window as HostWindow;
    w.__links = [];
    await w.__CORVANTA_HOST__!.listen("deep-link://new-url", (p) => w.__links!.push(p));
  });
}

const links = (page: Page) => page.evaluate(() => (window as HostWindow).__links ?? []);

test(
  "the single-instance channel: another user's listener and a trickling peer",
  { skip: process.getuid!() !== 0 && "needs root to run a process as another user" },
  async (t) => {
    await t.test("without a private runtime folder, a squatter of another user is ignored", async () => {
      const home = newHome();
      delete home.env.XDG_RUNTIME_DIR;
      const squatter = await squat(channelName(home));
      try {
        const app = await launchApp({ home, args: ["corvanta://first"] });
        assert.deepEqual(await invoke(app.page, "get_deep_link"), { ok: true, value: ["corvanta://first"] });
        assert.match(app.stderr(), /held by another user/);
        assert.equal(await squatter.received(), 0);
      } finally {
        squatter.proc.kill();
      }
    });

    await t.test("with one, the channel is out of the squatter's reach; a trickling peer holds up nothing", async () => {
      const home = newHome();
      const runtime = join(home.root, "run");
      mkdirSync(runtime, { mode: 0o700 });
      home.env.XDG_RUNTIME_DIR = runtime;
      const squatter = await squat(channelName(home));
      let trickler: Socket | undefined;
      let timer: NodeJS.Timeout | undefined;
      let stop = () => {};
      try {
        const app = await launchApp({ home });
        await recordLinks(app.page);
        // A peer of the same user that sends one byte a second and never finishes; when the host
        // drops it at its deadline it comes straight back.
        let stopped = false;
        const trickle = () => {
          trickler = connect(join(runtime, channelName(home)));
          trickler.on("error", () => {});
          trickler.on("close", () => {
            if (!stopped) trickle();
          });
          trickler.write("\x01");
        };
        trickle();
        timer = setInterval(() => trickler?.write("\x01"), 1000);
        stop = () => {
          stopped = true;
          trickler?.destroy();
        };

        assert.equal(await secondLaunch(home, ["corvanta://second"]), 0);
        assert.deepEqual(
          await until(
            () => links(app.page),
            (l) => l.length > 0,
          ),
          [["corvanta://second"]],
        );
        // Delivered once: a later marker launch is the only other event.
        assert.equal(await secondLaunch(home, ["corvanta://marker"]), 0);
        assert.deepEqual(
          await until(
            () => links(app.page),
            (l) => l.length > 1,
          ),
          [["corvanta://second"], ["corvanta://marker"]],
        );
        assert.equal(await squatter.received(), 0);
      } finally {
        clearInterval(timer);
        stop();
        squatter.proc.kill();
      }
    });
  },
);

// A home whose desktop sends http and https addresses to a recording handler.
function homeWithRecorder(): { home: AppHome; opened: () => string[] } {
  const { home, openedLinks } = homeRecordingLinks();
  return { home, opened: openedLinks };
}

function serve(html: string): Promise<Server> {
  const server = createServer((_req, res) => {
    res.writeHead(200, { "content-type": "text/html" });
    res.end(html);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

test("popups and navigations leave the main window where it is", async () => {
  const { home, opened } = homeWithRecorder();
  const app = await launchApp({ home });
  const page = app.page;
  const appUrl = page.url();
  const other = await serve("<!doctype html><title>elsewhere</title>");
  const base = `http://127.0.0.1:${(other.address() as AddressInfo).port}`;
  const cdp = await app.browser.newBrowserCDPSession();
  await cdp.send("Target.setDiscoverTargets", { discover: true });
  const pages = async () =>
    ((await cdp.send("Target.getTargets")) as { targetInfos: { type: string; url: string }[] }).targetInfos.filter((t) => t.type === "page");
  // A marker address sent straight to the opener: once it is recorded, everything before it is.
  let markers = 0;
  const settle = async () => {
    const marker = `${base}/marker-${++markers}`;
    await invoke(page, "plugin:opener|open_url", { url: marker });
    await until(opened, (o) => o.includes(marker), 400);
  };
  try {
    const cases: { name: string; url: string; act: (url: string) => void }[] = [
      { name: "window.open of another origin", url: `${base}/popup`, act: (u) => void window.open(u, "_blank") },
      {
        name: "a plain link",
        url: `${base}/link`,
        act: (u) => {
          const a = document.createElement("a");
          a.href = u;
          a.textContent = "away";
          document.body.append(a);
          a.click();
          a.remove();
        },
      },
      { name: "location.assign", url: `${base}/assign`, act: (u) => location.assign(u) },
    ];
    for (const c of cases) {
      await page.evaluate(c.act, c.url);
      // The navigation is caught on its own path, which may come after a marker sent later: wait for
      // the address itself, then for a marker, so that a second hand-over would be seen.
      await until(opened, (o) => o.includes(c.url), 400);
      await settle();
      assert.equal(opened().filter((u) => u === c.url).length, 1, `${c.name}: handed over once, ${opened().join(" ")}`);
      assert.equal(
        await until(
          () => pages().then((p) => p.length),
          (n) => n === 1,
          200,
        ),
        1,
        c.name,
      );
      assert.equal(page.url(), appUrl, c.name);
      assert.equal((await invoke(page, "plugin:window|is_fullscreen")).ok, true, `${c.name}: the bridge is still there`);
    }

    // A popup that stays blank is closed, and nothing is handed over for it.
    const before = opened().length;
    await page.evaluate(() => void window.open("about:blank", "_blank"));
    await page.evaluate(() => void window.open());
    assert.equal(
      await until(
        () => pages().then((p) => p.length),
        (n) => n === 1,
        200,
      ),
      1,
    );
    await settle();
    assert.equal(opened().length, before + 1);
    assert.equal(page.url(), appUrl);
  } finally {
    other.close();
  }
});
