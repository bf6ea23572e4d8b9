import * as D from "@radix-ui/react-dialog";
import type { ReactNode } from "react";

/** A dialog; `blocking` ones cannot be dismissed by Escape or a click outside. */
export function Dialog({
  open,
  onOpenChange,
  title,
  description,
  children,
  blocking,
  className = "",
}: {
  open: boolean;
  onOpenChange?: (open: boolean) => void;
  title: string;
  description?: ReactNode;
  children?: ReactNode;
  blocking?: boolean;
  className?: string;
}) {
  const stop = blocking ? (e: Event) => e.preventDefault() : undefined;
  return (
    <D.Root open={open} onOpenChange={blocking ? undefined : onOpenChange}>
      <D.Portal>
        <D.Overlay className="fixed inset-0 z-40 bg-black/50" />
        <D.Content
          onEscapeKeyDown={stop}
          onPointerDownOutside={stop}
          onInteractOutside={stop}
          className={`fixed left-1/2 top-1/2 z-50 w-[min(92vw,32rem)] -translate-x-1/2 -translate-y-1/2 rounded-lg border border-border bg-surface p-6 text-text shadow-xl ${className}`}
        >
          <D.Title className="text-lg font-semibold">{title}</D.Title>
          {description ? (
            <D.Description className="mt-1 text-sm text-text-muted">{description}</D.Description>
          ) : (
            <D.Description className="sr-only">{title}</D.Description>
          )}
          <div className="mt-4">{children}</div>
        </D.Content>
      </D.Portal>
    </D.Root>
  );
}
