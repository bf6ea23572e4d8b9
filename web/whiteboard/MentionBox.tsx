// A comment text box that offers members after "@".
import { useRef, useState } from "react";
import { insertMention, mentionChoices, mentionQuery } from "./mentions";
import { useMentionable } from "./comments-api";

export function MentionBox({ value, onChange, placeholder, label }: { value: string; onChange(v: string): void; placeholder: string; label: string }) {
  const members = useMentionable();
  const ref = useRef<HTMLTextAreaElement>(null);
  const [caret, setCaret] = useState(0);
  const q = mentionQuery(value, caret);
  const choices = q === null ? [] : mentionChoices(q, members);
  return (
    <div className="relative">
      <textarea
        ref={ref}
        aria-label={label}
        placeholder={placeholder}
        value={value}
        rows={3}
        className="w-full rounded-md border border-border bg-surface p-2 text-sm"
        onChange={(e) => {
          onChange(e.target.value);
          setCaret(e.target.selectionStart);
        }}
        onSelect={(e) => setCaret(e.currentTarget.selectionStart)}
      />
      {choices.length > 0 && (
        <ul
          role="listbox"
          aria-label="Mention someone"
          className="absolute left-0 top-full z-30 w-full rounded-md border border-border bg-surface text-sm shadow"
        >
          {choices.map((m) => (
            <li
              key={m.userId}
              role="option"
              aria-selected={false}
              className="cursor-pointer px-2 py-1 hover:bg-surface-elevated"
              onMouseDown={(e) => {
                e.preventDefault();
                const next = insertMention(value, caret, m);
                onChange(next.text);
                setCaret(next.caret);
                ref.current?.focus();
              }}
            >
              {m.name}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
