// The one fixture every end-to-end test runs under: a content-security-policy violation or an
// uncaught error in any page the test drove fails the test. Importing this module (app.ts does)
// registers the check after every test of the file.
import { afterEach } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";

const POLICY = /Content Security Policy|violates/i;
let problems: string[] = [];
let expected: RegExp[] = [];

/** For the current test only: violations matching `pattern` are what the test provokes on purpose. */
export function expectPolicyViolations(pattern: RegExp): void {
  expected.push(pattern);
}

// Violations the browser logs, plus the page's own securitypolicyviolation events (some kinds are
// reported only there); both end up in the console as errors.
const REPORT_VIOLATIONS = `document.addEventListener("securitypolicyviolation", (e) =>
  console.error("Content Security Policy violation: " + e.violatedDirective + " blocked " + (e.blockedURI || "inline") + " at " + e.sourceFile + ":" + e.lineNumber));`;

export async function watchPage(page: Page): Promise<void> {
  page.on("console", (m) => {
    if (m.type() === "error" && POLICY.test(m.text())) problems.push("policy: " + m.text());
  });
  page.on("pageerror", (e) => problems.push("uncaught: " + (e.stack || e.message)));
  await page.addInitScript(REPORT_VIOLATIONS);
  await page.evaluate(REPORT_VIOLATIONS).catch(() => {});
}

/** What the watched pages reported since the last call. */
export function takePageProblems(): string[] {
  const p = problems.filter((m) => !expected.some((re) => re.test(m)));
  problems = [];
  expected = [];
  return p;
}

afterEach(() => {
  assert.deepEqual(takePageProblems(), [], "a page broke the content security policy or threw");
});
