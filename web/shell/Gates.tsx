// The session gate: the sign-in screen, or the signed-in gates loaded as their own chunk.
import { lazy, Suspense, useEffect, useState, type ComponentType } from "react";
import { useQuery } from "@tanstack/react-query";
import { getValidAccessToken, hasStoredSession } from "@/api/session";
import { queryKeys } from "@/api/query";
import { Button } from "@/ui/button";
import { GateError, GateSpinner } from "./gate-screens";
import { SignIn } from "./SignIn";
import { signOutAndReload } from "./sign-out";

// Once loaded, the signed-in gates render without suspending: a suspended boundary reveals its
// content no sooner than 300 ms after its spinner appeared, however fast the chunk came.
let signedIn: ComponentType | null = null;
const SignedInLazy = lazy(loadSignedIn);

/** Loads the signed-in chunk; the splash calls it early so the chunk is warm by sign-in. */
export function loadSignedIn() {
  return import("./SignedIn").then((m) => {
    signedIn = m.default;
    return m;
  });
}

/** The session's token, with the signed-in chunk in when there is one (a chunk that fails to load is left to the boundary). */
async function tokenAndGates(): Promise<string | null> {
  const token = await getValidAccessToken();
  if (token) await loadSignedIn().catch(() => {});
  return token;
}

function SignedIn() {
  // Chosen once per mount: switching from the lazy wrapper to the module would remount the gates.
  const [Gates] = useState<ComponentType>(() => signedIn ?? SignedInLazy);
  return <Gates />;
}

export function SessionGate({ onSignedIn }: { onSignedIn: () => void }) {
  const token = useQuery({ queryKey: queryKeys.accessToken, queryFn: tokenAndGates, staleTime: Infinity, retry: false, meta: { suppressErrorToast: true } });
  const stored = useQuery({ queryKey: queryKeys.storedSession, queryFn: hasStoredSession, enabled: token.isSuccess && !token.data, meta: { suppressErrorToast: true } });

  useEffect(() => {
    const online = () => void token.refetch();
    window.addEventListener("online", online);
    return () => window.removeEventListener("online", online);
  }, [token]);

  if (token.isLoading) return <GateSpinner />;
  if (!token.data) {
    if (stored.isLoading) return <GateSpinner />;
    if (stored.data) {
      return (
        <GateError title="Couldn't restore your session" message="Check your connection and try again — you are still signed in on this device." onRetry={() => void token.refetch()}>
          <Button variant="secondary" onClick={() => void signOutAndReload()}>Sign out</Button>
        </GateError>
      );
    }
    return <SignIn onSignedIn={onSignedIn} />;
  }
  return (
    <Suspense fallback={<GateSpinner />}>
      <SignedIn />
    </Suspense>
  );
}
