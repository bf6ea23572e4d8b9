// An X display of its own for each slot of the end-to-end run. Apps of files running side by side on one
// display see each other's windows map and unmap under the real pointer: the browser takes those crossings
// as the user's pointer leaving or entering, so a stroke being drawn ends and a hover is lost. Each display
// is an Xvfb with its own window manager, its pointer parked in the top-left corner (a title bar or bare root,
// never over a maximised window's content).
import { spawn, spawnSync } from "node:child_process";

function waitForNumber(xvfb) {
  return new Promise((resolve, reject) => {
    let text = "";
    let log = "";
    xvfb.stderr.on("data", (d) => (log += d));
    // -displayfd: the server picks a free number itself and writes it here once it accepts clients.
    xvfb.stdio[3].on("data", (d) => {
      text += d;
      if (text.includes("\n")) resolve(`:${text.trim()}`);
    });
    xvfb.on("exit", (code) => reject(new Error(`Xvfb ended (${code}) before taking a display:\n${log}`)));
  });
}

export async function startDisplay() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-ac"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  const procs = [xvfb];
  const display = await waitForNumber(xvfb);
  const env = { ...process.env, DISPLAY: display };
  if (!process.env.CORVANTA_NO_WM && spawnSync("sh", ["-c", "command -v openbox"]).status === 0) {
    procs.push(spawn("openbox", ["--sm-disable"], { env, stdio: "ignore" }));
  }
  spawnSync("xdotool", ["mousemove", "0", "0"], { env, stdio: "ignore" });
  return {
    display,
    stop() {
      for (const p of procs.reverse()) p.kill();
    },
  };
}
