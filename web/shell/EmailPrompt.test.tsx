// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { MemberContext } from "@/api/permissions";
import { useMainStore } from "@/store/main";
import { MemberContextProvider } from "./member-context";
import { EmailPrompt } from "./EmailPrompt";

const orgs = vi.hoisted(() => ({ provider: null as unknown, get: vi.fn(), update: vi.fn() }));
vi.mock("@/api/orgs", async (orig) => ({
  ...(await orig<typeof import("@/api/orgs")>()),
  getEmailProvider: orgs.get,
  updateEmailProvider: orgs.update,
}));
vi.mock("@/native/ipc", () => ({ isNativeHost: () => false, invoke: vi.fn(), listen: vi.fn() }));

const member = (permissions: string[]): MemberContext => ({
  id: "m1",
  organisationId: "o1",
  permissions,
  dataScopes: [],
  isSuperAdmin: false,
  roleName: "Admin",
  roleCategory: "administrative",
});

function show(permissions: string[], provider: unknown) {
  orgs.get.mockReset().mockResolvedValue(provider);
  orgs.update.mockReset().mockResolvedValue({ ok: true });
  useMainStore.getState().setOrganisation("o1");
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={qc}>
      <MemberContextProvider member={member(permissions)}>
        <EmailPrompt />
      </MemberContextProvider>
    </QueryClientProvider>,
  );
}

afterEach(cleanup);
// jsdom parses its built-in style sheet at the first computed style, which the dialog's scroll lock
// asks for: 1.5–3 s of one-off work (6 s under heavy load) that is no part of any case here.
beforeAll(() => void getComputedStyle(document.body));

describe("e-mail service prompt", () => {
  it.each<[string, string[], unknown, boolean]>([
    ["administrator, no provider", ["admin.organization.settings"], null, true],
    ["administrator by wildcard, no provider", ["admin.*"], null, true],
    ["administrator with a provider", ["admin.organization.settings"], { host: "smtp.x.test", port: 587 }, false],
    ["member without the permission", ["dashboard.view"], null, false],
  ])("%s", async (_n, permissions, provider, shown) => {
    show(permissions, provider);
    if (shown) {
      await screen.findByRole("dialog", { name: "Set up email service" });
    } else {
      expect(orgs.get).toHaveBeenCalledTimes(permissions.includes("dashboard.view") ? 0 : 1);
      // Once the answer is in (or was never asked for) and the query has passed it on (its batched
      // notification, a zero-delay timer queued before this one), nothing more can open the dialog.
      await act(async () => {
        await Promise.all(orgs.get.mock.results.map((r) => r.value));
        await new Promise((r) => setTimeout(r, 0));
      });
      expect(screen.queryByRole("dialog")).toBeNull();
    }
  });

  it("skipping hides it without saving", async () => {
    show(["admin.organization.settings"], null);
    fireEvent.click(await screen.findByRole("button", { name: "Skip for now" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(orgs.update).not.toHaveBeenCalled();
  });

  it("completing saves the provider and hides it", async () => {
    show(["admin.organization.settings"], null);
    await screen.findByRole("dialog");
    const fill = (label: string | RegExp, value: string) =>
      fireEvent.change(screen.getByLabelText(label, { exact: true, selector: "input" }), { target: { value } });
    fill("SMTP host", " smtp.acme.test ");
    fill("SMTP username", "mailer");
    fill("SMTP password", "pw");
    fill(/^From name/, 'Acme "HQ"');
    fill("From email address", "no-reply@acme.test");
    fireEvent.click(screen.getByRole("button", { name: "Complete setup" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(orgs.update).toHaveBeenCalledWith("o1", {
      host: "smtp.acme.test",
      port: 587,
      secure: false,
      from: '"Acme HQ" <no-reply@acme.test>',
      enabled: true,
      user: "mailer",
      pass: "pw",
    });
  });
});
