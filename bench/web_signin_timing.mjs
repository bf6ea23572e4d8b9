// Times, in the real app, window open → interactive sign-in screen, and sign-in → layout.
// Run inside tools/with-test-env.sh with CORVANTA_EXE set: node --import tsx bench/web_signin_timing.mjs
import { launchApp } from "../e2e/lib/app.js";
import { startServiceDouble } from "../e2e/lib/double.js";

const d = await startServiceDouble();
try {
  const t0 = performance.now();
  const app = await launchApp();
  const tOpen = performance.now();
  // The splash holds for 4 s by design; the figure below includes it.
  await app.page.getByRole("heading", { name: "Sign in" }).waitFor({ timeout: 30_000 });
  const tSignIn = performance.now();
  await app.page.getByLabel("Email").fill("ada@corvanta.test");
  await app.page.getByLabel("Password", { exact: true }).fill("Corvanta-Demo-2024");
  const tClick = performance.now();
  await app.page.getByRole("button", { name: "Sign in", exact: true }).click();
  await app.page.getByTestId("layout").waitFor({ timeout: 30_000 });
  const tLayout = performance.now();
  console.log(`launch to attached page: ${(tOpen - t0).toFixed(0)} ms`);
  console.log(`attached page to interactive sign-in (incl. 4 s splash): ${(tSignIn - tOpen).toFixed(0)} ms`);
  console.log(`sign-in click to layout: ${(tLayout - tClick).toFixed(0)} ms`);
  await app.close();
} finally {
  await d.close();
}
