// A dialog's one action: busy while it runs, and a failure's text shown under the fields until the
// next try or until the dialog opens again.
import { useEffect, useState } from "react";
import { friendlyAuthMessage } from "@/api/errors";

export function useDialogAction(open: boolean, fallback: string) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  useEffect(() => setError(""), [open]);
  const run = async (action: () => Promise<void>) => {
    setBusy(true);
    setError("");
    try {
      await action();
    } catch (e) {
      setError(friendlyAuthMessage(e, fallback));
    } finally {
      setBusy(false);
    }
  };
  return { busy, error, run };
}

export function ActionError({ text }: { text: string }) {
  if (!text) return null;
  return (
    <div role="alert" className="text-xs text-error-text">
      {text}
    </div>
  );
}
