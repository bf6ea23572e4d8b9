// A start-up that fails shows no window, whether it fails as the services start or in the setup
// hook. Each case runs on a private X display whose every mapped window is recorded, so a window
// that flashed up and was closed again is caught too; a healthy start is the control.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { EXE, newHome, type AppHome } from "../lib/app.js";
import { until } from "../lib/until.js";

interface Display {
  name: string;
  // Mapped windows recorded up to now; call after sync() to include all the server has sent.
  maps: () => number;
  sync: () => Promise<void>;
  close: () => void;
}

// A display of its own with a recorder of the windows mapped on it. A property change the test
// makes itself marks a point in the server's event order: once the recorder has seen it, it has
// seen every window mapped before it (and, the first time, it is known to be listening).
async function privateDisplay(): Promise<Display> {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const number = await new Promise<string>((resolve, reject) => {
    let text = "";
    server.stdio[3]!.on("data", (d: Buffer) => {
      text += d.toString();
      if (text.includes("\n")) resolve(text.trim());
    });
    server.once("exit", () => reject(new Error("Xvfb ended")));
  });
  const name = `:${number}`;
  const recorder = spawn("xev", ["-display", name, "-root", "-event", "substructure", "-event", "property"], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  let recorderErr = "";
  let recorderEnd: string | null = null;
  recorder.stderr!.on("data", (d: Buffer) => (recorderErr += d.toString()));
  recorder.once("exit", (code, signal) => (recorderEnd = `the recorder ended (${code ?? signal}): ${recorderErr.trim()}`));
  let maps = 0;
  let marks = 0;
  createInterface({ input: recorder.stdout! }).on("line", (l) => {
    if (l.startsWith("MapNotify")) maps++;
    if (l.startsWith("PropertyNotify")) marks++;
  });
  const sync = async () => {
    const before = marks;
    await until("the window recorder", () => {
      if (recorderEnd) throw new Error(recorderEnd);
      execFileSync("xprop", ["-display", name, "-root", "-f", "_CORVANTA_MARK", "8s", "-set", "_CORVANTA_MARK", String(before)]);
      return marks > before;
    });
  };
  const close = () => {
    recorder.kill();
    server.kill();
  };
  // A display that never gets going is closed too: its server left running held the file past the
  // runner's ten minutes (a run at load 97).
  await sync().catch((e) => {
    close();
    throw e;
  });
  return { name, maps: () => maps, sync, close };
}

function start(home: AppHome, display: string): { proc: ChildProcess; exited: Promise<number | null>; stderr: () => string } {
  const proc = spawn(EXE, ["--test-mode"], { env: { ...home.env, DISPLAY: display }, stdio: ["ignore", "ignore", "pipe"] });
  let err = "";
  proc.stderr!.on("data", (d: Buffer) => (err += d.toString()));
  const exited = new Promise<number | null>((r) => proc.once("exit", (code) => r(code)));
  return { proc, exited, stderr: () => err };
}

const failures: { name: string; prepare: (home: AppHome) => void; error: RegExp }[] = [
  {
    // The database fails while the services start: before the browser is launched.
    name: "a recorded migration whose text has changed",
    prepare: (home) => {
      const dir = join(home.env.XDG_CONFIG_HOME!, "com.vorlumex.corvanta");
      mkdirSync(dir, { recursive: true });
      execFileSync("sqlite3", [
        join(dir, "corvanta.db"),
        "CREATE TABLE _corvanta_migrations (version BIGINT PRIMARY KEY, description TEXT NOT NULL, " +
          "installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, success BOOLEAN NOT NULL, checksum BLOB NOT NULL, " +
          "execution_time BIGINT NOT NULL); INSERT INTO _corvanta_migrations (version, description, success, checksum, " +
          "execution_time) VALUES (1, 'create_offline_queue', 1, x'00', 1);",
      ]);
    },
    error: /could not be run: failed to initialise service .*migration 1 was previously applied but has been modified/,
  },
  {
    // The scheme registration fails in the setup hook (once after the browser had been launched:
    // on a loaded machine its window mapped first).
    name: "a scheme registration that cannot write its desktop entry",
    prepare: (home) => writeFileSync(join(home.env.XDG_DATA_HOME!, "applications"), "not a folder"),
    error: /^Failed to setup app: error encountered during setup hook: failed to /m,
  },
];

test("a failed start-up ends with its error and never maps a window", async (t) => {
  const display = await privateDisplay();
  try {
    for (const c of failures) {
      await t.test(c.name, async () => {
        const home = newHome();
        c.prepare(home);
        const app = start(home, display.name);
        const code = await app.exited;
        assert.equal(code, 1, app.stderr());
        assert.match(app.stderr(), c.error);
        await display.sync();
        assert.equal(display.maps(), 0, "a window was mapped");
      });
    }
    await t.test("the control: a healthy start maps its window on the same display", async () => {
      await display.sync();
      const before = display.maps();
      const app = start(newHome(), display.name);
      try {
        await until("the window", () => display.maps() > before, 60_000);
      } finally {
        app.proc.kill("SIGTERM");
        await app.exited;
      }
    });
  } finally {
    display.close();
  }
});
