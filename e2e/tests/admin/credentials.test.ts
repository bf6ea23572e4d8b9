// Reissuing a member's credentials: the two-factor reset asks first and ends the member's
// enrolment; a new sign-in address ends the member's session, and the new address signs in with
// the mailed temporary password.
import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "../../lib/app.js";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { fillSignIn, signIn, waitForSignIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { ADA, memberRow, openSection, setNewPassword } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

test("a two-factor reset after its confirmation, and a new sign-in address that ends the old session", async () => {
  const { page } = await signedIn();
  await openSection(page, "People");

  const reset = () =>
    memberRow(page, "Mira Okafor").getByRole("button", { name: "Reset two-factor authentication (after verifying the member's identity)" }).click();
  const confirm = page.getByRole("dialog", { name: "Reset two-factor authentication" });
  await reset();
  await confirm
    .getByText(
      "Reset two-factor authentication for Mira Okafor? Confirm the member's identity out-of-band first. Their sessions will be revoked and they must re-enrol at next sign-in.",
    )
    .waitFor();
  await confirm.getByRole("button", { name: "Cancel" }).click();
  await confirm.waitFor({ state: "detached" });
  assert.equal((await double.user("mira@corvanta.test")).mfaEnabled, true, "Cancel leaves the enrolment");
  await reset();
  await confirm.getByRole("button", { name: "Reset" }).click();
  await until("the enrolment cleared", async () => !(await double.user("mira@corvanta.test")).mfaEnabled);

  // Milo is signed in on his own machine while his address changes.
  const milo = await launchApp();
  await signIn(milo.page, "milo@corvanta.test");
  await memberRow(page, "Milo Fischer").getByRole("button", { name: "Change sign-in email (reissues credentials to the new address)" }).click();
  const dialog = page.getByRole("dialog", { name: "Change sign-in email" });
  const submit = dialog.getByRole("button", { name: "Change sign-in email" });
  await dialog.getByLabel("New sign-in email").fill("milo@corvanta");
  assert.equal(await submit.isDisabled(), true, "an address without a dot after the at-sign is refused");
  await dialog.getByLabel("New sign-in email").fill("milo.fischer@corvanta.test");
  await submit.click();
  await page.getByText("New sign-in credentials were emailed to milo.fischer@corvanta.test").waitFor();

  // The old session is over: the app asks for a sign-in when it is opened again.
  await milo.page.reload();
  await waitForSignIn(milo.page);
  const [mail] = await control("GET", "/__control/outbox?to=milo.fischer@corvanta.test&kind=temporary-password");
  await fillSignIn(milo.page, "milo.fischer@corvanta.test", mail.temporaryPassword);
  await milo.page.getByRole("button", { name: "Set up authenticator" }).click();
  // The code is read once the new secret exists: the QR code shows it has been made.
  await milo.page.getByAltText("Authenticator QR code").waitFor();
  await milo.page.getByLabel("6-digit authenticator code").fill(await double.totp("milo.fischer@corvanta.test"));
  await milo.page.getByRole("button", { name: "Verify and sign in" }).click();
  await milo.page.getByRole("button", { name: "I saved my recovery codes" }).click();
  await setNewPassword(milo.page, mail.temporaryPassword, "Milo-Fischer-2026!", await double.totp("milo.fischer@corvanta.test"));
  await milo.page.getByTestId("layout").waitFor();
  await milo.close();
});
