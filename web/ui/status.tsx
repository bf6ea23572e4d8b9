// The loading spinner and the error panel.
import type { ReactNode } from "react";
import { Loader2 } from "lucide-react";
import { Button } from "./button";

export function Spinner({ label = "Loading" }: { label?: string }) {
  return (
    <div role="status" aria-label={label} className="flex h-full w-full items-center justify-center p-8">
      <Loader2 className="animate-spin text-text-muted" size={28} />
    </div>
  );
}

export function ErrorPanel({
  message = "Check your connection and try again.",
  onRetry,
  title = "Something went wrong",
  children,
}: {
  message?: string;
  onRetry?: () => void;
  title?: string;
  children?: ReactNode;
}) {
  return (
    <div role="alert" className="flex flex-col items-center justify-center gap-3 p-10 text-center">
      <h2 className="text-base font-semibold">{title}</h2>
      <p className="max-w-md text-sm text-text-muted">{message}</p>
      <div className="flex gap-2">
        {onRetry ? <Button onClick={onRetry}>Retry</Button> : null}
        {children}
      </div>
    </div>
  );
}
