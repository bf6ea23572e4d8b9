import { useState } from "react";
import { ChevronDown } from "lucide-react";
import { FAQS } from "./faqs";

/** The frequent questions; opening one closes the other. */
export function FaqsTab() {
  const [open, setOpen] = useState<string | null>(null);
  return (
    <ul className="divide-y divide-border rounded-lg border border-border bg-surface">
      {FAQS.map((f) => {
        const expanded = open === f.id;
        return (
          <li key={f.id}>
            <button
              type="button"
              aria-expanded={expanded}
              onClick={() => setOpen(expanded ? null : f.id)}
              className="flex w-full items-center justify-between gap-3 px-4 py-3 text-left text-sm font-medium"
            >
              {f.question}
              <ChevronDown size={16} className={`shrink-0 transition-transform ${expanded ? "rotate-180" : ""}`} />
            </button>
            {expanded ? <p className="px-4 pb-3 text-sm text-text-secondary">{f.answer}</p> : null}
          </li>
        );
      })}
    </ul>
  );
}
