// Commands per second from the page to the host and back: one at a time, and 100 in flight.
// Prints figures; never fails on time.
// Run inside tools/with-test-env.sh:  cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/command_rate.mts
import { launchApp } from "../e2e/lib/app.ts";

type Host = { invoke: (c: string, a?: unknown) => Promise<unknown> };

const app = await launchApp();
try {
  const runs = await app.page.evaluate(async () => {
    const host = (window as unknown as { __CORVANTA_HOST__: Host }).__CORVANTA_HOST__;
    for (let i = 0; i < 200; i++) await host.invoke("greet", { name: "warm" });
    const out: Array<{ sequential: number; inFlight: number }> = [];
    for (let r = 0; r < 5; r++) {
      const n = 2000;
      let t = performance.now();
      for (let i = 0; i < n; i++) await host.invoke("greet", { name: "x" });
      const sequential = n / ((performance.now() - t) / 1000);
      const rounds = 50;
      t = performance.now();
      for (let k = 0; k < rounds; k++) await Promise.all(Array.from({ length: 100 }, () => host.invoke("greet", { name: "y" })));
      const inFlight = (rounds * 100) / ((performance.now() - t) / 1000);
      out.push({ sequential, inFlight });
    }
    return out;
  });
  const median = (xs: number[]) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
  console.log(`commands one at a time   ${median(runs.map((r) => r.sequential)).toFixed(0)}/s (median of ${runs.length})`);
  console.log(`100 commands in flight   ${median(runs.map((r) => r.inFlight)).toFixed(0)}/s (median of ${runs.length})`);
} finally {
  await app.close();
}
