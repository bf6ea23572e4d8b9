import { X } from "lucide-react";
import { useToastStore } from "@/store/toasts";

/** The message-toast stack, bottom right. Texts are rendered as text, never as markup. */
export function Toasts() {
  const toasts = useToastStore((s) => s.toasts);
  const dismiss = useToastStore((s) => s.dismiss);
  return (
    <div className="pointer-events-none fixed bottom-4 right-4 z-[100] flex flex-col gap-2">
      {toasts.map((t) => (
        <div
          key={t.id}
          role={t.kind === "error" ? "alert" : "status"}
          data-kind={t.kind}
          className={`pointer-events-auto flex w-[320px] items-start gap-2 rounded-md border border-border bg-surface p-3 text-sm shadow-lg transition-opacity duration-300 ${t.leaving ? "opacity-0" : "opacity-100"} ${t.kind === "error" ? "border-red-500" : t.kind === "success" ? "border-green-600" : ""}`}
        >
          {/* A path has no spaces to break at: it wraps anywhere rather than run past the window's edge. */}
          <span className="min-w-0 flex-1 whitespace-pre-line wrap-anywhere">{t.message}</span>
          <button type="button" aria-label="Dismiss" onClick={() => dismiss(t.id)}>
            <X size={14} />
          </button>
        </div>
      ))}
    </div>
  );
}
