// The screens between start and the layout (spinner, error) shared by the sign-in path and the
// signed-in gates.
import type { ReactNode } from "react";
import { BrandSpinner } from "@/ui/brand-spinner";
import { ErrorPanel } from "@/ui/status";

// The screens between start and the layout sit on the page's own background in the current scheme,
// like the sign-in screen before them and the layout after them, so nothing flashes on the way.
function GateScreen({ children }: { children: ReactNode }) {
  return (
    <div data-testid="gate" className="flex h-full min-h-screen flex-col items-center justify-center gap-6 bg-background p-6 text-text">
      <img src="/corvanta-mark.svg" alt="" width={44} height={44} />
      {children}
    </div>
  );
}

export function GateSpinner() {
  return (
    <GateScreen>
      <div role="status" aria-label="Loading" className="flex h-10 items-center">
        <BrandSpinner />
      </div>
    </GateScreen>
  );
}

export function GateError(props: Parameters<typeof ErrorPanel>[0]) {
  return (
    <GateScreen>
      <div className="w-full max-w-md rounded-xl border border-border bg-surface shadow-sm">
        <ErrorPanel {...props} />
      </div>
    </GateScreen>
  );
}
