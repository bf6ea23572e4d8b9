// "Contacts": the people this member corresponds with most, filtered here as they type.
import { useState } from "react";
import { initials } from "../rules";
import { useFrequentContacts } from "./api";
import { Muted, Section } from "./parts";
import { filterContacts, threadsText } from "./rules";

export function ContactsTab() {
  const list = useFrequentContacts();
  const [text, setText] = useState("");
  const shown = filterContacts(list.data ?? [], text);
  return (
    <Section title="Frequent contacts">
      <input
        type="search"
        aria-label="Filter contacts"
        placeholder="Filter contacts…"
        className="mb-3 w-full rounded-md border border-border bg-background px-3 py-1.5 text-sm"
        value={text}
        onChange={(e) => setText(e.target.value)}
      />
      {list.data && !shown.length ? <Muted>No contacts yet — addresses appear here as you correspond.</Muted> : null}
      <ul className="divide-y divide-border">
        {shown.map((c) => (
          <li key={c.address} data-testid="contact-row" className="flex items-center gap-3 py-1.5">
            <span aria-hidden className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-primary/15 text-xs font-semibold text-primary">
              {initials(c.name, c.address)}
            </span>
            <span className="min-w-0 flex-1">
              <span className="block truncate text-sm font-medium">{c.name || c.address}</span>
              <span className="block truncate text-xs text-text-muted">{c.address}</span>
            </span>
            <span className="text-xs text-text-muted">{threadsText(c.count)}</span>
          </li>
        ))}
      </ul>
    </Section>
  );
}
