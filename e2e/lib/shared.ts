// One signed-in app for a whole test file: signed in once, then handed to each test with its page
// reloaded to a fresh layout (the session survives, the double's data is back at its seed). A test
// that needs a fresh app (its own home, launch arguments or environment) launches its own.
import { after } from "node:test";
import { keepApp, launchApp, newHome, type AppHome, type LaunchOptions, type RunningApp } from "./app.js";
import { keepSessionsOnReset } from "./double.js";
import { signIn } from "./signin.js";

export function useSignedInApp(email: string, opts: Omit<LaunchOptions, "home"> = {}): () => Promise<RunningApp> {
  keepSessionsOnReset();
  let home: AppHome | undefined;
  let app: RunningApp | undefined;
  let used = false;
  after(() => app?.close());
  return async () => {
    if (app && app.proc.exitCode === null) {
      if (used) {
        await app.page.reload();
        await app.page.getByTestId("layout").waitFor({ timeout: 20_000 });
      }
    } else {
      // A first launch signs in; a relaunch on the same home finds the session again.
      const first = !home;
      home ??= newHome();
      app = await launchApp({ ...opts, home });
      keepApp(app);
      if (first) await signIn(app.page, email);
      else await app.page.getByTestId("layout").waitFor({ timeout: 20_000 });
    }
    used = true;
    return app;
  };
}
