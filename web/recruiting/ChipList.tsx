// A list of short texts as chips: Enter or "," adds, Backspace in an empty field removes the last,
// and up to eight suggestions not chosen yet.
import { useId, useState } from "react";
import { X } from "lucide-react";
import { addChip, chipSuggestions } from "./job-form";
import { INPUT } from "./ui";

export function ChipList({
  label,
  value,
  onChange,
  suggestions = [],
}: {
  label: string;
  value: string[];
  onChange(v: string[]): void;
  suggestions?: readonly string[];
}) {
  const id = useId();
  const [typed, setTyped] = useState("");
  const add = (t: string) => {
    onChange(addChip(value, t));
    setTyped("");
  };
  const offered = chipSuggestions(suggestions, value, typed);
  return (
    <div className="flex flex-col gap-1" data-testid={`chips-${label}`}>
      <label htmlFor={id} className="text-sm font-medium">
        {label}
      </label>
      <div className="flex flex-wrap gap-1">
        {value.map((c) => (
          <span key={c} className="inline-flex items-center gap-1 rounded-full bg-surface-elevated px-2 py-0.5 text-xs" data-chip>
            {c}
            <button type="button" aria-label={"Remove " + c} onClick={() => onChange(value.filter((x) => x !== c))}>
              <X size={12} />
            </button>
          </span>
        ))}
      </div>
      <input
        id={id}
        className={INPUT}
        value={typed}
        onChange={(e) => (e.target.value.endsWith(",") ? add(e.target.value) : setTyped(e.target.value))}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            add(typed);
          } else if (e.key === "Backspace" && !typed && value.length) onChange(value.slice(0, -1));
        }}
      />
      {offered.length ? (
        <div className="flex flex-wrap gap-1">
          {offered.map((s) => (
            <button key={s} type="button" className="rounded-full border border-border px-2 py-0.5 text-xs" onClick={() => add(s)}>
              + {s}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
