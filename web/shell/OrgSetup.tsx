// Shown while the user has no organisation: create one (then company details and the e-mail
// service) or join one with an invitation token.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { ApiError, friendlyAuthMessage } from "@/api/errors";
import { acceptInvitation, createOrganisation, setActiveOrganisation, getActiveOrganisation, slugify, type Organisation } from "@/api/orgs";
import type { User } from "@/api/auth";
import { displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Field } from "@/ui/input";
import { CompanyDetailsDialog, EmailServiceDialog } from "./OrgDialogs";
import { signOutAndReload } from "./sign-out";

type Step = "choose" | "create" | "join" | "details" | "email";

export function OrgSetup({ me, onBusy }: { me?: User; onBusy: (busy: boolean) => void }) {
  const qc = useQueryClient();
  const [step, setStep] = useState<Step>("choose");
  const [value, setValue] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [org, setOrg] = useState<Organisation | null>(null);

  const finish = (id: string) => {
    onBusy(false);
    qc.clear();
    if (id !== getActiveOrganisation() || useMainStore.getState().organisationId !== id) {
      setActiveOrganisation(id);
      useMainStore.getState().setOrganisation(id);
    }
    void qc.invalidateQueries();
  };

  async function submit() {
    const v = value.trim();
    if (!v || busy) return;
    setBusy(true);
    setError("");
    try {
      if (step === "create") {
        onBusy(true);
        const created = await createOrganisation(v, slugify(v));
        await qc.invalidateQueries({ queryKey: ["organisations"] });
        toast.success(`Organisation "${v}" created`);
        setOrg(created);
        setStep("details");
      } else {
        const { organisationId } = await acceptInvitation(v);
        for (const k of ["organisations", "members", "invitations", "users", "channels"]) void qc.invalidateQueries({ queryKey: [k] });
        finish(organisationId);
      }
    } catch (e) {
      if (step === "create") onBusy(false);
      setError(
        step === "create" && e instanceof ApiError && e.status === 409
          ? "An organisation with this name already exists. Try a different name."
          : friendlyAuthMessage(e),
      );
    } finally {
      setBusy(false);
    }
  }

  const name = displayName(me, "there");
  return (
    <div className="flex min-h-screen items-center justify-center bg-background p-6 text-text">
      <div className="flex w-full max-w-lg flex-col gap-4 rounded-xl border border-border bg-surface p-8">
        <h1 className="text-2xl font-semibold">Welcome, {name}</h1>
        {step === "choose" || step === "details" || step === "email" ? (
          <>
            <p className="text-sm text-text-muted">To get started, create an organisation or join an existing one with an invitation.</p>
            <button
              type="button"
              onClick={() => {
                setStep("create");
                setValue("");
              }}
              className="rounded-lg border border-border p-4 text-left hover:bg-surface-elevated"
            >
              <div className="font-medium">Create an organisation</div>
              <div className="text-sm text-text-muted">Set up a new workspace for your team.</div>
            </button>
            <button
              type="button"
              onClick={() => {
                setStep("join");
                setValue("");
              }}
              className="rounded-lg border border-border p-4 text-left hover:bg-surface-elevated"
            >
              <div className="font-medium">Join an organisation</div>
              <div className="text-sm text-text-muted">Use an invitation token you received.</div>
            </button>
          </>
        ) : (
          <form
            className="flex flex-col gap-3"
            onSubmit={(e) => {
              e.preventDefault();
              void submit();
            }}
          >
            <Field label={step === "create" ? "Organisation name" : "Invitation token"} value={value} onChange={(e) => setValue(e.target.value)} autoFocus />
            {error ? (
              <p role="alert" className="text-sm text-red-600">
                {error}
              </p>
            ) : null}
            <div className="flex gap-2">
              <Button variant="secondary" disabled={busy} onClick={() => setStep("choose")}>
                Back
              </Button>
              <Button type="submit" disabled={busy || !value.trim()}>
                {busy ? "Working…" : step === "create" ? "Create" : "Join"}
              </Button>
            </div>
          </form>
        )}
        <p className="text-sm text-text-muted">
          Signed in as {displayName(me, "…")} ·{" "}
          <button type="button" className="text-primary underline" onClick={() => void signOutAndReload()}>
            Sign out
          </button>
        </p>
      </div>
      {org ? (
        <>
          <CompanyDetailsDialog open={step === "details"} organisation={org} onSaved={() => setStep("email")} />
          <EmailServiceDialog
            open={step === "email"}
            organisationId={org.id}
            onDone={() => {
              toast.success("Email settings configured successfully");
              finish(org.id);
            }}
          />
        </>
      ) : null}
    </div>
  );
}
