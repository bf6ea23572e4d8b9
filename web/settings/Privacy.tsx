import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { queryKeys } from "@/api/query";
import { getMe } from "@/api/auth";
import { errorMessage } from "@/api/errors";
import { copyText } from "@/native/clipboard";
import { Button } from "@/ui/button";
import { Field, Input } from "@/ui/input";
import { beginMfaSetup, changePassword, disableMfa, enableMfa, getMfaStatus, regenerateMfaRecoveryCodes, settingsKeys, type MfaStatus } from "./api";
import { canChangePassword } from "./rules";
import { ErrorLine, SectionCard } from "./Switch";
import { formatDate } from "@/ui/dates";

const worded = (e: unknown, fallback: string) => errorMessage(e, fallback);

function PasswordCard({ mfaEnabled }: { mfaEnabled: boolean }) {
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const [code, setCode] = useState("");
  const [done, setDone] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const qc = useQueryClient();
  const m = useMutation({
    mutationFn: () => changePassword(current, next, mfaEnabled ? code.trim() : undefined),
    meta: { suppressErrorToast: true },
    onMutate: () => {
      setError(null);
      setDone(false);
    },
    onSuccess: () => {
      setCurrent("");
      setNext("");
      setCode("");
      setDone(true);
      // The change revoked every other session: the lists must not show them from the cache, even for
      // a moment while they refetch.
      qc.removeQueries({ queryKey: settingsKeys.sessions });
    },
    onError: (e) => setError(worded(e, "Couldn't change the password.")),
  });
  const enabled = canChangePassword({ current, next, code, mfaEnabled, busy: m.isPending });
  return (
    <form
      className="flex max-w-md flex-col gap-3"
      onSubmit={(e) => {
        e.preventDefault();
        if (enabled) m.mutate();
      }}
    >
      <h3 className="text-sm font-medium">Password</h3>
      <Field label="Current password" secret autoComplete="current-password" value={current} onChange={(e) => setCurrent(e.target.value)} />
      <Field label="New password (12+ characters)" secret autoComplete="new-password" value={next} onChange={(e) => setNext(e.target.value)} />
      {mfaEnabled ? <Field label="Authenticator or recovery code" autoComplete="one-time-code" value={code} onChange={(e) => setCode(e.target.value)} /> : null}
      <div>
        <Button type="submit" disabled={!enabled}>
          Change password
        </Button>
      </div>
      {done ? (
        <p role="status" className="text-sm text-green-700 dark:text-green-400">
          Password changed. Other sessions were revoked.
        </p>
      ) : null}
      <ErrorLine text={error} />
    </form>
  );
}

function RecoveryCodes({ codes }: { codes: string[] }) {
  return (
    <div className="mt-4 rounded-md border border-amber-500/60 bg-amber-500/10 p-4" data-testid="new-recovery-codes">
      <p className="text-sm font-semibold">Save these recovery codes</p>
      <p className="text-xs text-text-muted">Each code works once. They are shown only now.</p>
      <ul className="mt-2 grid grid-cols-2 gap-1 font-mono text-sm">
        {codes.map((c) => (
          <li key={c}>{c}</li>
        ))}
      </ul>
      <Button variant="secondary" className="mt-3" onClick={() => void copyText(codes.join("\n"))}>
        Copy all
      </Button>
    </div>
  );
}

function ReadOnlyCopy({ label, value, button }: { label: string; value: string; button: string }) {
  return (
    <div className="flex flex-col gap-1">
      <span className="text-sm font-medium">{label}</span>
      <div className="flex gap-2">
        <Input readOnly aria-label={label} value={value} className="font-mono text-xs" />
        <Button variant="secondary" onClick={() => void copyText(value)}>
          {button}
        </Button>
      </div>
    </div>
  );
}

function TwoFactorCard({ status }: { status: MfaStatus | undefined }) {
  const qc = useQueryClient();
  // The secret and fresh recovery codes live only here while shown: never in the cache or storage.
  const [password, setPassword] = useState("");
  const [code, setCode] = useState("");
  const [setup, setSetup] = useState<{ secret: string; otpauthUrl: string } | null>(null);
  const [codes, setCodes] = useState<string[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const clearFields = () => {
    setPassword("");
    setCode("");
  };
  useEffect(
    () => () => {
      setSetup(null);
      setCodes(null);
    },
    [],
  );
  const changed = (both: boolean) => {
    void qc.invalidateQueries({ queryKey: settingsKeys.mfaStatus });
    // Other holders of ["me"] may read it without a fetcher: mark it stale, then fetch it here.
    if (both)
      void qc.invalidateQueries({ queryKey: queryKeys.me, refetchType: "none" }).then(() => qc.prefetchQuery({ queryKey: queryKeys.me, queryFn: getMe }));
  };
  const run = useMutation({
    mutationFn: async (action: "setup" | "enable" | "disable" | "regenerate") => {
      setError(null);
      try {
        if (action === "setup") {
          setSetup(await beginMfaSetup(password));
          clearFields();
        } else if (action === "enable") {
          const r = await enableMfa(password, code.trim());
          setSetup(null);
          setCodes(r.recoveryCodes);
          clearFields();
          changed(true);
        } else if (action === "disable") {
          await disableMfa(password, code.trim());
          setCodes(null);
          clearFields();
          changed(true);
        } else {
          const r = await regenerateMfaRecoveryCodes(password, code.trim());
          setCodes(r.recoveryCodes);
          clearFields();
          changed(false);
        }
      } catch (e) {
        const fallback = {
          setup: "Couldn't start authenticator setup.",
          enable: "Couldn't enable two-factor authentication.",
          disable: "Couldn't disable two-factor authentication.",
          regenerate: "Couldn't regenerate recovery codes.",
        }[action];
        console.warn("two-factor change failed:", worded(e, fallback));
        setError(fallback);
      }
    },
    meta: { suppressErrorToast: true },
  });
  const busy = run.isPending;
  const both = password.length > 0 && code.trim().length > 0 && !busy;

  let body;
  if (!status) body = <p className="text-sm text-text-muted">Loading authentication settings…</p>;
  else if (status.enabled) {
    const n = status.recoveryCodesRemaining;
    body = (
      <div className="flex max-w-md flex-col gap-3">
        <p className="text-sm">
          <span className="font-medium text-green-700 dark:text-green-400">Enabled</span>
          {status.enabledAt ? " on " + formatDate(status.enabledAt) : ""}
          {status.required ? " (required)" : ""}
        </p>
        <p className="text-sm text-text-muted">{n + (n === 1 ? " unused recovery code" : " unused recovery codes") + " remaining."}</p>
        <Field label="Current password" secret autoComplete="current-password" value={password} onChange={(e) => setPassword(e.target.value)} />
        <Field label="Authenticator or recovery code" autoComplete="one-time-code" value={code} onChange={(e) => setCode(e.target.value)} />
        <div className="flex flex-wrap gap-2">
          <Button variant="secondary" disabled={!both} onClick={() => run.mutate("regenerate")}>
            Regenerate recovery codes
          </Button>
          {status.required ? null : (
            <Button variant="secondary" disabled={!both} onClick={() => run.mutate("disable")}>
              Disable
            </Button>
          )}
        </div>
        {status.required ? (
          <p className="text-sm text-text-muted">
            Required for every account — it can't be turned off. If you lose your device, an administrator can reset it for you.
          </p>
        ) : null}
      </div>
    );
  } else if (!setup) {
    body = (
      <div className="flex max-w-md flex-col gap-3">
        <Field label="Current password" secret autoComplete="current-password" value={password} onChange={(e) => setPassword(e.target.value)} />
        <div>
          <Button disabled={!password || busy} onClick={() => run.mutate("setup")}>
            Start authenticator setup
          </Button>
        </div>
      </div>
    );
  } else {
    body = (
      <div className="flex max-w-md flex-col gap-3">
        <p className="text-sm">Add this setup key to your authenticator app, then enter the current 6-digit code.</p>
        <ReadOnlyCopy label="Setup key" value={setup.secret} button="Copy" />
        <ReadOnlyCopy label="Setup link" value={setup.otpauthUrl} button="Copy link" />
        <Field label="Confirm current password" secret autoComplete="current-password" value={password} onChange={(e) => setPassword(e.target.value)} />
        <Field label="6-digit authenticator code" inputMode="numeric" autoComplete="one-time-code" value={code} onChange={(e) => setCode(e.target.value)} />
        <div>
          <Button disabled={!both} onClick={() => run.mutate("enable")}>
            Enable two-factor authentication
          </Button>
        </div>
      </div>
    );
  }
  return (
    <div className="mt-8">
      <h3 className="text-sm font-medium">Two-factor authentication</h3>
      <p className="mb-3 text-sm text-text-muted">
        Require a time-based authenticator code or an unused recovery code in addition to your password when signing in.
      </p>
      {body}
      <ErrorLine text={error} />
      {codes ? <RecoveryCodes codes={codes} /> : null}
    </div>
  );
}

export function PrivacySection() {
  const status = useQuery({ queryKey: settingsKeys.mfaStatus, queryFn: getMfaStatus });
  return (
    <SectionCard title="Privacy & security">
      <PasswordCard mfaEnabled={status.data?.enabled === true} />
      <TwoFactorCard status={status.data} />
    </SectionCard>
  );
}
