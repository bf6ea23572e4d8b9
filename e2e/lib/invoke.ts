// Runs one host command from the app's page and reports how it settled: {ok, value}.
import type { Page } from "playwright-core";

type HostWindow = Window & { __CORVANTA_HOST__?: { invoke: (cmd: string, args?: unknown) => Promise<unknown> } };

export async function invokeInPage(page: Page, cmd: string, args?: unknown): Promise<{ ok: boolean; value: unknown }> {
  return page.evaluate(
    async ([c, a]) => {
      try {
        return { ok: true, value: await (window as HostWindow).__CORVANTA_HOST__!.invoke(c as string, a) };
      } catch (e) {
        return { ok: false, value: e };
      }
    },
    [cmd, args] as const,
  );
}
