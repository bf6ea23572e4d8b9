// Collects what must never happen on a page during a test: a content-policy violation reported in
// the console, or an uncaught page error.
import type { Page } from "playwright-core";

export function watchFaults(page: Page): string[] {
  const faults: string[] = [];
  page.on("console", (m) => {
    if (/Content Security Policy|violates the following/i.test(m.text())) faults.push(m.text());
  });
  page.on("pageerror", (e) => faults.push(String(e)));
  return faults;
}
