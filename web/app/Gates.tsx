// The session gate: the sign-in screen, or the signed-in gates loaded as their own chunk.
import { Suspense, useEffect, useState, type ComponentType } from "react";
import { useQuery } from "@tanstack/react-query";
import { getValidAccessToken, hasStoredSession } from "@/api/session";
import { queryKeys } from "@/api/query";
import { Button } from "@/ui/button";
import { GateError, GateSpinner } from "@/shell/gate-screens";
import { SignIn } from "@/shell/SignIn";
import { signOutAndReload } from "@/shell/sign-out";
import { lazyModule } from "@/shell/lazy-module";

// Once loaded, the signed-in gates render without suspending (see lazy-module).
const gates = lazyModule(() => import("./SignedIn"));

/** Loads the signed-in chunk; the splash calls it early so the chunk is warm by sign-in. */
export const loadSignedIn = gates.load;

/** The session's token, with the signed-in chunk in when there is one (a chunk that fails to load is left to the boundary). */
async function tokenAndGates(): Promise<string | null> {
  const token = await getValidAccessToken();
  if (token) await gates.load().catch(() => {});
  return token;
}

function SignedIn() {
  // Chosen once per mount: switching from the lazy wrapper to the module would remount the gates.
  const [Gates] = useState<ComponentType>(() => gates.loaded ?? gates.Lazy);
  return <Gates />;
}

export function SessionGate({ onSignedIn }: { onSignedIn: () => void }) {
  const token = useQuery({ queryKey: queryKeys.accessToken, queryFn: tokenAndGates, staleTime: Infinity, retry: false, meta: { suppressErrorToast: true } });
  const stored = useQuery({
    queryKey: queryKeys.storedSession,
    queryFn: hasStoredSession,
    enabled: token.isSuccess && !token.data,
    meta: { suppressErrorToast: true },
  });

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
        <GateError
          title="Couldn't restore your session"
          message="Check your connection and try again — you are still signed in on this device."
          onRetry={() => void token.refetch()}
        >
          <Button variant="secondary" onClick={() => void signOutAndReload()}>
            Sign out
          </Button>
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
