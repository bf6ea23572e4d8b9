// The blocking "Set a new password" dialog for users signed in with a temporary password.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { changePassword, getMe, type User } from "@/api/auth";
import { friendlyAuthMessage, ApiError } from "@/api/errors";
import { clearAccessToken } from "@/api/session";
import { queryKeys } from "@/api/query";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";

export function PasswordChange({ me }: { me: User }) {
  const qc = useQueryClient();
  const [temp, setTemp] = useState("");
  const [next, setNext] = useState("");
  const [confirm, setConfirm] = useState("");
  const [code, setCode] = useState("");
  const [busy, setBusy] = useState(false);
  const needsCode = !!me.mfaEnabled;

  async function save() {
    const problem = !temp
      ? "Enter the temporary password from your invite email"
      : next.length < 12
        ? "New password must be at least 12 characters"
        : next !== confirm
          ? "New passwords do not match"
          : next === temp
            ? "New password must differ from the temporary password"
            : needsCode && !code
              ? "Enter the 6-digit code from your authenticator app"
              : null;
    if (problem) return toast.error(problem);
    setBusy(true);
    try {
      await changePassword(temp, next, needsCode ? code : undefined);
    } catch (e) {
      setBusy(false);
      const raw = e instanceof ApiError ? e.rawMessage : e instanceof Error ? e.message : "";
      toast.error(
        /current password is incorrect/i.test(raw)
          ? "The temporary password you entered is incorrect — check your invite email and try again."
          : friendlyAuthMessage(e, "Couldn't update the password — please try again."),
      );
      return;
    }
    try {
      const fresh = await getMe();
      if (fresh.mustChangePassword) throw new Error("still temporary");
      qc.setQueryData(queryKeys.me, fresh);
      toast.success("Password updated — you're signed in.");
    } catch {
      toast.success("Password updated — sign in with your new password.");
      await clearAccessToken();
    } finally {
      setBusy(false);
    }
  }

  return (
    <Dialog
      open
      blocking
      title="Set a new password"
      description="Your account was created with a temporary password — find it in your invite email, then choose a new password to continue."
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <Field
          label="Temporary password"
          secret
          showLabel="Show temporary password"
          hideLabel="Hide temporary password"
          value={temp}
          onChange={(e) => setTemp(e.target.value)}
          autoComplete="current-password"
        />
        <Field label="New password" secret value={next} onChange={(e) => setNext(e.target.value)} autoComplete="new-password" />
        <Field label="Confirm new password" secret value={confirm} onChange={(e) => setConfirm(e.target.value)} autoComplete="new-password" />
        {needsCode ? (
          <Field
            label="Authenticator code"
            inputMode="numeric"
            placeholder="6-digit code"
            value={code}
            onChange={(e) => setCode(e.target.value.replace(/\D/g, "").slice(0, 6))}
          />
        ) : null}
        <Button type="submit" disabled={busy}>
          {busy ? "Saving…" : "Save password"}
        </Button>
      </form>
    </Dialog>
  );
}
