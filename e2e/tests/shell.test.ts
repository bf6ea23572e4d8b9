// The shell end to end: the real executable in test mode, its window and the page's road to the
// host, driven over the test DevTools port.
import { test } from "node:test";
import assert from "node:assert/strict";
import { isDeepStrictEqual } from "node:util";
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import type { CDPSession, Page } from "playwright-core";
import { launchApp, type RunningApp } from "../lib/app.js";
import { invokeInPage } from "../lib/invoke.js";
import { until } from "../lib/until.js";

type HostWindow = Window & {
  __CORVANTA_HOST__?: {
    invoke: (cmd: string, args?: unknown, options?: { headers?: Record<string, string> }) => Promise<unknown>;
    listen: (event: string, handler: (payload: unknown) => void) => Promise<() => void>;
  };
};

async function windowState(cdp: CDPSession, page: Page) {
  const session = await page.context().newCDPSession(page);
  const { targetInfo } = (await session.send("Target.getTargetInfo")) as { targetInfo: { targetId: string } };
  await session.detach();
  const { windowId, bounds } = (await cdp.send("Browser.getWindowForTarget", { targetId: targetInfo.targetId })) as {
    windowId: number;
    bounds: { windowState: string; width: number; height: number };
  };
  return { windowId, bounds };
}

async function pageTargets(cdp: CDPSession): Promise<string[]> {
  const { targetInfos } = (await cdp.send("Target.getTargets")) as { targetInfos: { type: string; url: string }[] };
  return targetInfos.filter((t) => t.type === "page").map((t) => t.url);
}

function buildCloseWindow(): string {
  const out = join(mkdtempSync(join(tmpdir(), "corvanta-close-")), "close_window");
  execFileSync("cc", [join(import.meta.dirname, "../lib/close_window.c"), "-lX11", "-o", out]);
  return out;
}

function serve(html: string): Promise<Server> {
  const server = createServer((_req, res) => {
    // A policy of its own that lets any page frame it.
    res.writeHead(200, { "content-type": "text/html", "content-security-policy": "default-src 'self'" });
    res.end(html);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

test("the shell: window, bridge, commands, events and guards", async (t) => {
  const app: RunningApp = await launchApp();
  const cdp = await app.browser.newBrowserCDPSession();
  const page = app.page;
  await page.waitForFunction(() => !!(window as HostWindow).__CORVANTA_HOST__);
  try {
    await t.test("the bridge is present and the binding is not reachable from the page", async () => {
      const leaked = await page.evaluate(() => Object.getOwnPropertyNames(window).filter((n) => n.startsWith("__cvb_")));
      assert.deepEqual(leaked, []);
      assert.equal(await page.title(), "Corvanta");
    });

    await t.test("commands from the page are answered", async () => {
      // Every road ends in an answer: the dispatcher's reply, or the shell's rejection text.
      const cases: { cmd: string; args?: unknown; check: (r: { ok: boolean; value: unknown }) => void }[] = [
        {
          cmd: "greet",
          args: { name: "Ada" },
          check: (r) => {
            assert.equal(r.ok, true, JSON.stringify(r));
            assert.match(String(r.value), /Ada/);
          },
        },
        { cmd: "no_such_command", check: (r) => assert.deepEqual(r, { ok: false, value: "Command no_such_command not allowed by ACL" }) },
        { cmd: "plugin:window|is_maximized", check: (r) => assert.deepEqual(r, { ok: true, value: true }) },
        { cmd: "plugin:window|title", check: (r) => assert.deepEqual(r, { ok: true, value: "Corvanta" }) },
        {
          cmd: "plugin:window|minimize",
          check: (r) => assert.deepEqual(r, { ok: false, value: "Command plugin:window|minimize not allowed by ACL" }),
        },
      ];
      for (const c of cases) c.check(await invokeInPage(page, c.cmd, c.args));
    });

    await t.test("many commands in flight each get their own answer", async () => {
      const names = await page.evaluate(async () => {
        const host = (window as HostWindow).__CORVANTA_HOST__!;
        return Promise.all(Array.from({ length: 50 }, (_, i) => host.invoke("greet", { name: `n${i}` })));
      });
      names.forEach((v, i) => assert.match(String(v), new RegExp(`n${i}\\b`)));
    });

    await t.test("events reach the page's listeners and stop after unlisten", async () => {
      const got = await page.evaluate(async () => {
        const host = (window as HostWindow).__CORVANTA_HOST__!;
        const seen: unknown[] = [];
        const unlisten = await host.listen("shell-test", (p) => seen.push(p));
        await host.invoke("plugin:event|emit", { event: "shell-test", payload: { n: 1 } });
        await host.invoke("plugin:event|emit", { event: "shell-test", payload: "two" });
        // Replies and events share the pipe in order: one more round trip delivers what was sent.
        await host.invoke("plugin:window|is_fullscreen");
        unlisten();
        await host.invoke("plugin:event|emit", { event: "shell-test", payload: "late" });
        await host.invoke("plugin:window|is_fullscreen");
        const bad = await host.invoke("plugin:event|emit", { event: "bad name!", payload: 1 }).then(
          () => "resolved",
          (e) => String(e),
        );
        return { seen, bad };
      });
      assert.deepEqual(got.seen, [{ n: 1 }, "two"]);
      assert.match(got.bad, /alphanumeric/);
    });

    await t.test("raw-body commands need the run's secret", async () => {
      const r = await page.evaluate(async () => {
        const host = (window as HostWindow).__CORVANTA_HOST__!;
        const viaBridge = await host.invoke("no_such_raw", new Uint8Array([1, 2, 3]), { headers: { "x-file-name": "a.bin" } }).then(
          (v) => ({ ok: true, v }),
          (e) => ({ ok: false, v: e }),
        );
        const direct = await fetch("/__ipc/greet", { method: "POST", body: new Uint8Array([1]) });
        const wrong = await fetch("/__ipc/greet", { method: "POST", body: new Uint8Array([1]), headers: { "x-corvanta-ipc-secret": "0".repeat(64) } });
        return { viaBridge, direct: direct.status, wrong: wrong.status };
      });
      assert.deepEqual(r.viaBridge, { ok: false, v: "Command no_such_raw not allowed by ACL" });
      assert.equal(r.direct, 403);
      assert.equal(r.wrong, 403);
    });

    await t.test("a frame of another localhost port gets no host", async () => {
      const other = await serve("<!doctype html><title>other</title><p>other page</p>");
      const port = (other.address() as AddressInfo).port;
      const session = await page.context().newCDPSession(page);
      try {
        // The app's policy allows no foreign frame. Only for this test, and only on the app's own
        // document, let frames of the other port in; everything else of the policy stays.
        const appOrigin = new URL(page.url()).origin;
        session.on(
          "Fetch.requestPaused",
          async (e: { requestId: string; responseStatusCode?: number; responseHeaders?: { name: string; value: string }[] }) => {
            const headers = (e.responseHeaders ?? []).map((h) =>
              h.name.toLowerCase() === "content-security-policy" ? { name: h.name, value: `${h.value}; frame-src http://localhost:${port}` } : h,
            );
            try {
              const got = (await session.send("Fetch.getResponseBody", { requestId: e.requestId })) as { body: string; base64Encoded: boolean };
              const body = got.base64Encoded ? got.body : Buffer.from(got.body).toString("base64");
              await session.send("Fetch.fulfillRequest", { requestId: e.requestId, responseCode: e.responseStatusCode ?? 200, responseHeaders: headers, body });
            } catch {
              await session.send("Fetch.continueRequest", { requestId: e.requestId }).catch(() => {});
            }
          },
        );
        await session.send("Fetch.enable", { patterns: [{ urlPattern: `${appOrigin}/*`, resourceType: "Document", requestStage: "Response" }] });
        await page.reload();
        await page.waitForFunction(() => !!(window as HostWindow).__CORVANTA_HOST__);
        // A document fulfilled from here counts as a public page, which may not open a loopback
        // address itself: the frame is navigated from outside, as another process could.
        await page.evaluate(() => {
          const f = document.createElement("iframe");
          f.id = "other-port";
          document.body.appendChild(f);
        });
        const frameHandle = await page.waitForSelector("iframe#other-port");
        const frame = (await frameHandle.contentFrame())!;
        await frame.goto(`http://localhost:${port}/`);
        // The frame really holds the other port's page (not an error page standing in for it).
        assert.deepEqual(await frame.evaluate(() => ({ url: location.href, text: document.body.textContent })), {
          url: `http://localhost:${port}/`,
          text: "other page",
        });
        const seen = await frame.evaluate(() => ({
          host: typeof (window as HostWindow).__CORVANTA_HOST__,
          hidden: Object.getOwnPropertyNames(window).filter((n) => n.startsWith("__cv")),
          parent: (() => {
            try {
              return typeof (window.parent as HostWindow).__CORVANTA_HOST__;
            } catch (e) {
              return (e as Error).name;
            }
          })(),
        }));
        assert.deepEqual(seen, { host: "undefined", hidden: [], parent: "SecurityError" });
      } finally {
        await session.send("Fetch.disable").catch(() => {});
        await session.detach().catch(() => {});
        await page.reload();
        await page.waitForFunction(() => !!(window as HostWindow).__CORVANTA_HOST__);
        other.close();
      }
    });

    await t.test("browser shortcuts and the context menu are cancelled and open no page", async () => {
      await page.evaluate(() => {
        (window as unknown as { __keys: string[] }).__keys = [];
        window.addEventListener("keydown", (e) => (window as unknown as { __keys: string[] }).__keys.push(`${e.key}:${e.defaultPrevented}`));
        window.addEventListener("contextmenu", (e) => (window as unknown as { __keys: string[] }).__keys.push(`menu:${e.defaultPrevented}`));
      });
      const combos = [
        "F12",
        "Control+Shift+I",
        "Control+Shift+J",
        "Control+N",
        "Control+T",
        "Control+W",
        "Control+P",
        "Control+S",
        "Control+U",
        "Control+H",
        "Control+J",
      ];
      for (const k of combos) await page.keyboard.press(k);
      await page.mouse.click(200, 200, { button: "right" });
      const keys = await page.evaluate(() => (window as unknown as { __keys: string[] }).__keys);
      const prevented = keys.filter((k) => !/^(Control|Shift):/.test(k));
      assert.equal(prevented.length, combos.length + 1, keys.join(","));
      for (const k of prevented) assert.match(k, /:true$/);
      await invokeInPage(page, "plugin:window|is_fullscreen");
      assert.deepEqual(await pageTargets(cdp), [page.url()]);
    });

    await t.test("a popup is closed and not kept as a browser page", async () => {
      const other = await serve("<!doctype html><title>popup</title>");
      const port = (other.address() as AddressInfo).port;
      try {
        const gone = new Promise<void>((resolve) => {
          cdp.on("Target.targetDestroyed", () => resolve());
        });
        await cdp.send("Target.setDiscoverTargets", { discover: true });
        await page.evaluate((p) => window.open(`http://127.0.0.1:${p}/`, "_blank"), port);
        await gone;
        assert.deepEqual(await pageTargets(cdp), [page.url()]);
      } finally {
        other.close();
      }
    });

    await t.test("the window opens maximized and restores to 1200x800 inside", async () => {
      const { windowId, bounds } = await windowState(cdp, page);
      assert.equal(bounds.windowState, "maximized");
      // Restored, the window is 1200x800 inside. A busy window manager can drop the request, or
      // maximize the window again afterwards (seen beside other files' apps): ask until it stays.
      const normalInside = { ok: true, value: { width: 1200, height: 800 } };
      let inside: unknown;
      for (let i = 0; i < 6 && !isDeepStrictEqual(inside, normalInside); i++) {
        await cdp.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "normal" } });
        const sized = await page
          .waitForFunction(() => innerWidth === 1200 && innerHeight === 800, undefined, { timeout: 8000 })
          .then(
            () => true,
            () => false,
          );
        if (!sized) continue;
        await new Promise((r) => setTimeout(r, 300));
        inside = await invokeInPage(page, "plugin:window|inner_size");
      }
      assert.deepEqual(inside, normalInside);
      const isMaximized = async (want: boolean, tries = 50) => {
        // The window manager changes the window in its own time (slower with other apps' windows about).
        let now: unknown;
        for (let i = 0; i < tries && now !== want; i++) {
          now = (await invokeInPage(page, "plugin:window|is_maximized")).value;
          if (now !== want) await new Promise((r) => setTimeout(r, 100));
        }
        return now;
      };
      await cdp.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "maximized" } });
      assert.equal(await isMaximized(true), true, "maximized again");
      // Full screen from the page, and back to how the window was.
      const steps: [string, unknown, unknown][] = [
        ["plugin:window|set_fullscreen", { value: true }, null],
        ["plugin:window|is_fullscreen", undefined, true],
        ["plugin:window|set_fullscreen", { value: false }, null],
        ["plugin:window|is_fullscreen", undefined, false],
      ];
      for (const [cmd, args, want] of steps) assert.deepEqual(await invokeInPage(page, cmd, args), { ok: true, value: want }, cmd);
      assert.equal(await isMaximized(true), true, "back to maximized after full screen");
      // Smaller than the minimum is taken back to it. Restored first, asking again as above: the
      // window manager may still be settling the way back from full screen.
      let restored: unknown = true;
      for (let i = 0; i < 6 && restored !== false; i++) {
        await cdp.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "normal" } });
        restored = await isMaximized(false, 20);
      }
      assert.equal(restored, false, "restored");
      await cdp.send("Browser.setWindowBounds", { windowId, bounds: { width: 700, height: 500 } });
      await page.waitForFunction(() => innerWidth >= 800 && innerHeight >= 600 && innerWidth < 1200);
      assert.deepEqual(await invokeInPage(page, "plugin:window|is_maximized"), { ok: true, value: false });
    });

    await t.test("the window carries the app's class and title, and closing it ends the app with 0", async () => {
      // Other files' apps share the display: look only at the windows of this app's browser, and give
      // the window manager time to map and name it on a busy machine.
      const run = (cmd: string, args: string[]) => {
        try {
          return execFileSync(cmd, args, { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
        } catch {
          return ""; // no match yet, or a window closed between the search and the look at it
        }
      };
      let seen = "";
      const named = await until("this app's window named Corvanta", () => {
        const browserPids = run("pgrep", ["-P", String(app.proc.pid)])
          .trim()
          .split("\n");
        const ids = run("xdotool", ["search", "--onlyvisible", "--class", "corvanta"]).trim().split("\n").filter(Boolean);
        const ours = ids.filter((id) => browserPids.includes(/= (\d+)/.exec(run("xprop", ["-id", id, "_NET_WM_PID"]))?.[1] ?? ""));
        const named = ours.filter((id) => run("xprop", ["-id", id, "_NET_WM_NAME"]).includes('"Corvanta"'));
        seen = `windows of class corvanta: ${ids.join(" ")}; of this app: ${ours.join(" ")}`;
        return named.length > 0 && named;
      }).catch((e) => assert.fail(`${e.message}: ${seen}`));
      assert.equal(named.length, 1, seen);
      // As a user would: the window manager's close.
      execFileSync(buildCloseWindow(), [named[0]]);
      assert.equal(await app.exited, 0);
    });
  } finally {
    await app.close();
  }
});
