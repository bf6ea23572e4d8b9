// The sign-in screen: sign-in, registration, second factor, enrolment with recovery codes and
// password reset.
import { useEffect, useState, type FormEvent } from "react";
import { ApiError } from "@/api/errors";
import { friendlyAuthMessage } from "@/api/errors";
import {
  enrollMfaSetup,
  isMfaChallenge,
  isMfaEnrollmentChallenge,
  login,
  register,
  requestPasswordReset,
  resetPassword,
  verifyMfa,
  verifyMfaEnrollment,
} from "@/api/auth";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Field } from "@/ui/input";
import { copyText } from "@/native/clipboard";
import { saveFile } from "@/desktop/save-file";

type Mode = "login" | "register" | "mfa" | "mfa-enroll" | "forgot-password" | "reset-password";
type EnrollStep = "intro" | "verify" | "codes";

const EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const MIN_PASSWORD = 12;

function texts(mode: Mode, step: EnrollStep, email: string): [string, string, string] {
  switch (mode) {
    case "login":
      return ["Sign in", "Welcome back to Corvanta.", "Sign in"];
    case "register":
      return ["Create account", "Get started with your workspace.", "Create account"];
    case "mfa":
      return ["Two-factor authentication", `Enter the current authenticator code for ${email}, or one of your recovery codes.`, "Verify and sign in"];
    case "mfa-enroll":
      if (step === "intro")
        return [
          "Set up two-factor authentication",
          "Two-factor authentication is required for every account. Add an authenticator app to continue.",
          "Set up authenticator",
        ];
      if (step === "verify")
        return ["Set up two-factor authentication", "Add the key below to your authenticator app, then enter its 6-digit code.", "Verify and sign in"];
      return [
        "Set up two-factor authentication",
        "Save these one-time recovery codes somewhere safe — each can be used once if you lose your device.",
        "I saved my recovery codes",
      ];
    case "forgot-password":
      return ["Forgot your password?", "Enter your email and we'll send you a 6-digit reset code.", "Send 6-digit code"];
    case "reset-password":
      return ["Set a new password", `A reset code was sent to ${email}. Enter it below to set a new password.`, "Set new password"];
  }
}

export function recoveryCodesFile(codes: string[]): string {
  return "Corvanta recovery codes\n\n" + codes.join("\n") + "\n";
}

export function SignIn({ onSignedIn }: { onSignedIn: () => void }) {
  const [mode, setMode] = useState<Mode>("login");
  const [step, setStep] = useState<EnrollStep>("intro");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [firstName, setFirstName] = useState("");
  const [lastName, setLastName] = useState("");
  const [code, setCode] = useState("");
  const [useRecovery, setUseRecovery] = useState(false);
  const [mfaToken, setMfaToken] = useState("");
  const [setupKey, setSetupKey] = useState("");
  const [otpauthUrl, setOtpauthUrl] = useState("");
  const [qr, setQr] = useState("");
  const [showKey, setShowKey] = useState(false);
  const [recoveryCodes, setRecoveryCodes] = useState<string[]>([]);
  const [newPassword, setNewPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!otpauthUrl) return setQr("");
    // The QR library is only needed by enrolment: its own chunk.
    import("qrcode")
      .then((QRCode) => QRCode.toDataURL(otpauthUrl, { errorCorrectionLevel: "M", margin: 2, width: 240 }))
      .then(setQr)
      .catch(() => setQr(""));
  }, [otpauthUrl]);

  const go = (m: Mode) => {
    setMode(m);
    setCode("");
  };

  function check(): string | null {
    if (mode === "mfa-enroll") return step === "verify" && !code.trim() ? "Enter the 6-digit code from your authenticator app" : null;
    if (mode === "mfa") {
      if (!mfaToken) return "Sign in again to request a new authentication challenge";
      return code.trim() ? null : "Enter your authenticator or recovery code";
    }
    if (mode === "reset-password") {
      if (code.length !== 6) return "Enter the 6-digit code from your email";
      if (newPassword.length < MIN_PASSWORD) return "Password must be at least 12 characters";
      return newPassword === confirm ? null : "New passwords do not match";
    }
    if (!email.trim()) return "Email is required";
    if (!EMAIL_RE.test(email.trim())) return "Enter a valid email address";
    if (mode === "login" && !password) return "Password is required";
    if (mode === "register" && password.length < MIN_PASSWORD) return "Password must be at least 12 characters";
    return null;
  }

  function challengeExpired(e: unknown): boolean {
    return e instanceof ApiError && e.status === 401 && /authentication challenge/i.test(e.rawMessage);
  }

  async function submit(e?: FormEvent) {
    e?.preventDefault();
    if (busy) return;
    if (mode === "mfa-enroll" && step === "codes") {
      if (recoveryCodes.length) toast.success("Recovery codes saved");
      onSignedIn();
      return;
    }
    const problem = check();
    if (problem) return toast.error(problem);
    setBusy(true);
    try {
      if (mode === "login") {
        const a = await login(email.trim(), password);
        if (isMfaChallenge(a)) {
          setMfaToken(a.mfaToken);
          setCode("");
          setPassword("");
          setMode("mfa");
        } else if (isMfaEnrollmentChallenge(a)) {
          setMfaToken(a.mfaToken);
          setCode("");
          setStep("intro");
          setMode("mfa-enroll");
        } else onSignedIn();
      } else if (mode === "register") {
        const a = await register(email.trim(), password, firstName.trim(), lastName.trim());
        if (isMfaEnrollmentChallenge(a)) {
          setMfaToken(a.mfaToken);
          setStep("intro");
          setMode("mfa-enroll");
        } else if (isMfaChallenge(a)) {
          setMfaToken(a.mfaToken);
          setMode("mfa");
        } else {
          setPassword("");
          setFirstName("");
          setLastName("");
          setMode("login");
          toast.success("Account successfully created. Please sign in.");
        }
      } else if (mode === "mfa") {
        await verifyMfa(mfaToken, code.trim());
        onSignedIn();
      } else if (mode === "mfa-enroll" && step === "intro") {
        const s = await enrollMfaSetup(mfaToken, password);
        setSetupKey(s.manualSetupKey ?? s.secret ?? "");
        setOtpauthUrl(s.otpauthUrl);
        setCode("");
        setStep("verify");
      } else if (mode === "mfa-enroll" && step === "verify") {
        const a = await verifyMfaEnrollment(mfaToken, password, code.trim());
        setRecoveryCodes(a.recoveryCodes ?? []);
        setPassword("");
        setStep("codes");
      } else if (mode === "forgot-password") {
        await requestPasswordReset(email.trim());
        setCode("");
        setNewPassword("");
        setConfirm("");
        setMode("reset-password");
        toast.success("If that account exists, a 6-digit code has been sent to your email.");
      } else if (mode === "reset-password") {
        await resetPassword(email.trim(), code, newPassword);
        setCode("");
        setNewPassword("");
        setConfirm("");
        setPassword("");
        setMode("login");
        toast.success("Your password has been updated. Please sign in.");
      }
    } catch (err) {
      if ((mode === "mfa" || mode === "mfa-enroll") && challengeExpired(err)) {
        setMfaToken("");
        setCode("");
        setStep("intro");
        setMode("login");
        toast.error("Your sign-in challenge expired — please sign in again.");
      } else toast.error(friendlyAuthMessage(err));
    } finally {
      setBusy(false);
    }
  }

  const [title, subtitle, main] = texts(mode, step, email.trim());
  const digits = (v: string, n: number) => v.replace(/\D/g, "").slice(0, n);
  const showEmail = mode === "login" || mode === "register" || mode === "forgot-password";

  return (
    <div className="flex min-h-screen items-center justify-center bg-background p-6 text-text">
      <form onSubmit={submit} className="flex w-full max-w-sm flex-col gap-4 rounded-xl border border-border bg-surface p-8 shadow-lg" noValidate>
        <div>
          <h1 className="text-2xl font-semibold">{title}</h1>
          <p className="mt-1 text-sm text-text-muted">{subtitle}</p>
        </div>
        {mode === "register" ? (
          <div className="grid grid-cols-2 gap-3">
            <Field label="First name" value={firstName} onChange={(e) => setFirstName(e.target.value)} autoComplete="given-name" />
            <Field label="Last name" value={lastName} onChange={(e) => setLastName(e.target.value)} autoComplete="family-name" />
          </div>
        ) : null}
        {showEmail ? <Field label="Email" type="email" value={email} onChange={(e) => setEmail(e.target.value)} autoComplete="email" autoFocus /> : null}
        {mode === "login" || mode === "register" ? (
          <Field
            label="Password"
            secret
            value={password}
            onChange={(e) => setPassword(e.target.value)}
            autoComplete={mode === "login" ? "current-password" : "new-password"}
          />
        ) : null}
        {mode === "mfa" ? (
          <>
            {useRecovery ? (
              <Field
                label="Recovery code"
                value={code}
                maxLength={14}
                placeholder="XXXX-XXXX-XXXX"
                onChange={(e) => setCode(e.target.value.toUpperCase().slice(0, 14))}
                autoComplete="one-time-code"
              />
            ) : (
              <Field
                label="6-digit authenticator code"
                inputMode="numeric"
                value={code}
                placeholder="6-digit code"
                onChange={(e) => setCode(digits(e.target.value, 6))}
                autoComplete="one-time-code"
              />
            )}
            <button
              type="button"
              className="self-start text-sm text-primary underline"
              onClick={() => {
                setUseRecovery((u) => !u);
                setCode("");
              }}
            >
              {useRecovery ? "Use an authenticator code" : "Use a recovery code"}
            </button>
          </>
        ) : null}
        {mode === "mfa-enroll" && step === "verify" ? (
          <div className="flex flex-col gap-3 text-sm">
            <p>Scan this QR code using your authenticator app.</p>
            {qr ? <img src={qr} alt="Authenticator QR code" width={208} height={208} className="self-center rounded bg-white" /> : null}
            <button type="button" className="self-start text-primary underline" onClick={() => setShowKey((s) => !s)}>
              {showKey ? "Hide setup key" : "Can’t scan the QR code? Show setup key"}
            </button>
            {showKey ? (
              <div className="flex flex-col gap-2 rounded border border-border p-3">
                <code data-testid="setup-key" className="break-all font-mono">
                  {setupKey}
                </code>
                <Button
                  size="sm"
                  variant="secondary"
                  onClick={() =>
                    copyText(setupKey)
                      .then(() => toast.success("Setup key copied"))
                      .catch((e) => toast.error(friendlyAuthMessage(e)))
                  }
                >
                  Copy setup key
                </Button>
                <p className="text-xs text-text-muted">Do not share this key. Anyone who has it can generate your authentication codes.</p>
              </div>
            ) : null}
            <p>Enter the 6-digit code generated by your authenticator.</p>
            <Field
              label="6-digit authenticator code"
              inputMode="numeric"
              value={code}
              placeholder="6-digit code"
              onChange={(e) => setCode(digits(e.target.value, 6))}
            />
          </div>
        ) : null}
        {mode === "mfa-enroll" && step === "codes" ? (
          <div className="flex flex-col gap-3 text-sm">
            <p>Save these recovery codes somewhere safe. Each code can be used only once.</p>
            <ul data-testid="recovery-codes" className="grid grid-cols-2 gap-2 font-mono">
              {recoveryCodes.map((c) => (
                <li key={c}>{c}</li>
              ))}
            </ul>
            <div className="flex gap-2">
              <Button
                size="sm"
                variant="secondary"
                onClick={() =>
                  copyText(recoveryCodes.join("\n"))
                    .then(() => toast.success("Recovery codes copied"))
                    .catch((e) => toast.error(friendlyAuthMessage(e)))
                }
              >
                Copy codes
              </Button>
              <Button
                size="sm"
                variant="secondary"
                onClick={() => void saveFile(new Blob([recoveryCodesFile(recoveryCodes)], { type: "text/plain" }), "corvanta-recovery-codes.txt")}
              >
                Download
              </Button>
            </div>
          </div>
        ) : null}
        {mode === "reset-password" ? (
          <>
            <Field label="6-digit code" inputMode="numeric" value={code} onChange={(e) => setCode(digits(e.target.value, 6))} />
            <Field label="New password" secret value={newPassword} onChange={(e) => setNewPassword(e.target.value)} autoComplete="new-password" />
            <Field label="Confirm new password" secret value={confirm} onChange={(e) => setConfirm(e.target.value)} autoComplete="new-password" />
          </>
        ) : null}
        <Button type="submit" disabled={busy}>
          {busy ? "Working…" : main}
        </Button>
        <div className="flex flex-col gap-1 text-sm text-text-muted">
          {mode === "login" ? (
            <>
              <p>
                No account?{" "}
                <button type="button" className="text-primary underline" onClick={() => go("register")}>
                  Create one
                </button>
              </p>
              <p>
                Forgot your password?{" "}
                <button type="button" className="text-primary underline" onClick={() => go("forgot-password")}>
                  Reset it
                </button>
              </p>
              <p>
                Have a meeting link?{" "}
                <button type="button" className="text-primary underline" onClick={() => useMainStore.getState().setGuestMeetingToken("")}>
                  Join as guest
                </button>
              </p>
            </>
          ) : mode === "register" ? (
            <p>
              Already have an account?{" "}
              <button type="button" className="text-primary underline" onClick={() => go("login")}>
                Sign in
              </button>
            </p>
          ) : mode !== "mfa-enroll" ? (
            <button type="button" className="self-start text-primary underline" onClick={() => go("login")}>
              Back to sign in
            </button>
          ) : null}
        </div>
      </form>
    </div>
  );
}
