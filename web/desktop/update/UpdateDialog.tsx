// The update dialog the shell mounts once: checks on mount and every 30 minutes, answers the
// about page's manual checks and walks the user through download, install and restart.
import { useEffect, useMemo, useSyncExternalStore } from "react";
import * as Dialog from "@radix-ui/react-dialog";
import { CHECK_EVENT, CHECK_INTERVAL_MS, percentText, sizeText, UpdateController, type UpdateState } from "./controller";

const VISIBLE = new Set(["available", "downloading", "installed", "error"]);

export interface DialogContent {
  title: string;
  text: string;
  buttons: string[];
}

/** Title, text and buttons for a state (the progress line and notes are added by the view). */
export function dialogContent(s: UpdateState): DialogContent | null {
  const v = s.update?.version ?? "";
  switch (s.phase) {
    case "available":
      return {
        title: "Update available — v" + v,
        text: "A new version of Corvanta is available (you have v" + (s.update?.currentVersion ?? "") + ").",
        buttons: ["Not now", "Update now"],
      };
    case "downloading":
      return { title: "Update available — v" + v, text: "Downloading and installing the update…", buttons: [] };
    case "installed":
      return {
        title: "Update ready to restart",
        text: "The update has been installed. Restart the app to finish.",
        buttons: ["Later", s.restarting ? "Restarting…" : "Restart now"],
      };
    case "error":
      return { title: "Update failed", text: "The update could not be downloaded or installed.", buttons: ["Dismiss", "Retry"] };
    default:
      return null;
  }
}

export function progressLine(s: UpdateState): string {
  const pct = percentText(s.downloaded, s.total);
  return pct === null ? sizeText(s.downloaded) + " downloaded" : pct + "% — " + sizeText(s.downloaded) + " of " + sizeText(s.total);
}

const button = "rounded-md px-3 py-1.5 text-sm font-medium disabled:opacity-50 focus:outline-none focus-visible:ring-2";

export function UpdateDialog({ controller: given }: { controller?: UpdateController }) {
  const controller = useMemo(() => given ?? new UpdateController(), [given]);
  const s = useSyncExternalStore(controller.subscribe, controller.snapshot);

  useEffect(() => {
    void controller.check(false);
    const timer = setInterval(() => void controller.check(false), CHECK_INTERVAL_MS);
    const manual = () => void controller.check(true);
    window.addEventListener(CHECK_EVENT, manual);
    return () => {
      clearInterval(timer);
      window.removeEventListener(CHECK_EVENT, manual);
    };
  }, [controller]);

  const content = dialogContent(s);
  const open = VISIBLE.has(s.phase) && content !== null;
  const downloading = s.phase === "downloading";
  const pct = percentText(s.downloaded, s.total);

  return (
    <Dialog.Root open={open} onOpenChange={(o) => !o && !downloading && controller.dismiss()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Content
          className="fixed left-1/2 top-1/2 z-50 w-[28rem] max-w-[90vw] -translate-x-1/2 -translate-y-1/2 rounded-lg bg-white p-5 text-neutral-900 shadow-xl dark:bg-neutral-900 dark:text-neutral-100"
          onEscapeKeyDown={(e) => downloading && e.preventDefault()}
          onPointerDownOutside={(e) => downloading && e.preventDefault()}
          onInteractOutside={(e) => downloading && e.preventDefault()}
          aria-describedby={undefined}
        >
          {content && (
            <>
              <Dialog.Title className="text-base font-semibold">{content.title}</Dialog.Title>
              <p className="mt-2 text-sm">{content.text}</p>
              {s.phase === "available" && s.update?.body ? (
                <div className="mt-3 max-h-48 overflow-y-auto whitespace-pre-wrap rounded border border-neutral-200 p-2 text-xs dark:border-neutral-700">
                  {s.update.body}
                </div>
              ) : null}
              {downloading ? (
                <div className="mt-3">
                  <div
                    role="progressbar"
                    aria-valuemin={0}
                    aria-valuemax={100}
                    aria-valuenow={pct ?? undefined}
                    className="h-2 w-full overflow-hidden rounded bg-neutral-200 dark:bg-neutral-700"
                  >
                    <div
                      className={pct === null ? "h-full w-1/3 animate-pulse bg-blue-600" : "h-full bg-blue-600"}
                      style={pct === null ? undefined : { width: pct + "%" }}
                    />
                  </div>
                  <p className="mt-1 text-xs">{progressLine(s)}</p>
                </div>
              ) : null}
              {s.phase === "error" && s.error ? <p className="mt-2 text-sm text-red-600">{s.error}</p> : null}
              {s.restartError ? <p className="mt-2 text-sm text-red-600">{s.restartError}</p> : null}
              {content.buttons.length > 0 ? (
                <div className="mt-4 flex justify-end gap-2">
                  <button type="button" className={button} onClick={() => controller.dismiss()}>
                    {content.buttons[0]}
                  </button>
                  <button
                    type="button"
                    className={button + " bg-blue-600 text-white"}
                    disabled={s.phase === "installed" && s.restarting}
                    onClick={() => {
                      if (s.phase === "available") void controller.install();
                      else if (s.phase === "installed") void controller.restart();
                      else void controller.retry();
                    }}
                  >
                    {content.buttons[1]}
                  </button>
                </div>
              ) : null}
            </>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
