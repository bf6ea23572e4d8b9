// Global search: local members, server results and recent searches. Every text from the service
// is rendered as text, never as markup.
import { useEffect, useMemo, useRef, useState } from "react";
import * as D from "@radix-ui/react-dialog";
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { getMembers } from "@/api/members";
import { queryKeys } from "@/api/query";
import { displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { CHIPS, chipType, mapServerResult, readRecent, saveRecent, type Chip, type SearchEntry, type ServerResult } from "./search-results";
import { useMemberContext } from "./member-context";

export function GlobalSearch() {
  const open = useMainStore((s) => s.searchOpen);
  const setOpen = useMainStore((s) => s.setSearchOpen);
  const orgId = useMainStore((s) => s.organisationId);
  const setActiveView = useMainStore((s) => s.setActiveView);
  const setActiveWorkspace = useMainStore((s) => s.setActiveWorkspace);
  const me = useMemberContext()?.member.id;
  const [text, setText] = useState("");
  const [chip, setChip] = useState<Chip>("All");
  const [server, setServer] = useState<SearchEntry[]>([]);
  const [searching, setSearching] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const [recent, setRecent] = useState<string[]>([]);
  const latest = useRef(0);
  const members = useQuery({ queryKey: queryKeys.members(orgId), queryFn: () => getMembers(orgId!), enabled: open && !!orgId, staleTime: 60_000 });

  useEffect(() => {
    if (open) setRecent(readRecent(orgId));
  }, [open, orgId]);
  useEffect(() => {
    setServer([]);
    setHighlight(0);
  }, [orgId]);

  useEffect(() => {
    const type = chipType(chip);
    if (!open || (!text.trim() && !type) || chip === "Members" || chip === "Admin") {
      setServer([]);
      return;
    }
    const n = ++latest.current;
    const t = setTimeout(async () => {
      setSearching(true);
      try {
        const q = new URLSearchParams({ q: text.trim() });
        if (type) q.append("type", type);
        const a = await apiRequest<ServerResult[] | { results: ServerResult[] }>("/search?" + q.toString());
        if (n === latest.current) setServer((Array.isArray(a) ? a : (a?.results ?? [])).map(mapServerResult));
      } catch {
        if (n === latest.current) setServer([]);
      } finally {
        if (n === latest.current) setSearching(false);
      }
    }, 300);
    return () => clearTimeout(t);
  }, [text, chip, open]);

  const entries = useMemo(() => {
    const local: SearchEntry[] = (members.data ?? [])
      .filter((m) => m.userId !== me)
      .map((m) => ({ key: `user:${m.userId}`, type: "member", title: displayName(m.user ?? null), subtitle: m.role?.name ?? "", preview: m.user?.email ?? "", view: "dm", params: {} }));
    const merged = new Map<string, SearchEntry>();
    for (const e of [...local, ...server]) merged.set(e.key, e);
    const needle = text.trim().toLowerCase();
    const type = chipType(chip);
    return [...merged.values()].filter((e) => {
      if (needle && ![e.title, e.subtitle, e.preview].some((f) => f.toLowerCase().includes(needle))) return false;
      if (chip === "Members") return e.type === "member";
      if (type && e.type !== type) return false;
      return true;
    });
  }, [members.data, server, text, chip, me]);

  const openEntry = (e: SearchEntry) => {
    if (text.trim()) setRecent(saveRecent(orgId, text.trim()));
    if (e.workspaceId) setActiveWorkspace(e.workspaceId);
    setActiveView(e.view, e.params);
    setOpen(false);
  };

  const onKey = (ev: React.KeyboardEvent) => {
    if (!entries.length) return;
    if (ev.key === "ArrowDown") {
      ev.preventDefault();
      setHighlight((h) => (h + 1) % entries.length);
    } else if (ev.key === "ArrowUp") {
      ev.preventDefault();
      setHighlight((h) => (h - 1 + entries.length) % entries.length);
    } else if (ev.key === "Enter") {
      ev.preventDefault();
      const e = entries[Math.min(highlight, entries.length - 1)];
      if (e) openEntry(e);
    }
  };
  const current = entries[Math.min(highlight, Math.max(0, entries.length - 1))];

  return (
    <D.Root open={open} onOpenChange={setOpen}>
      <D.Portal>
        <D.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <D.Content aria-label="Search" className="fixed left-1/2 top-24 z-50 flex w-[min(92vw,48rem)] -translate-x-1/2 flex-col rounded-lg border border-border bg-card text-sm shadow-xl" onKeyDown={onKey}>
          <D.Title className="sr-only">Search</D.Title>
          <D.Description className="sr-only">Search the organisation</D.Description>
          <input autoFocus value={text} onChange={(e) => { setText(e.target.value); setHighlight(0); }} placeholder="Search" className="h-11 border-b border-border bg-transparent px-4 outline-none" />
          <div className="flex gap-1 border-b border-border p-2">
            {CHIPS.map((c) => (
              <button key={c} type="button" aria-pressed={chip === c} onClick={() => setChip(c)} className={`rounded-full px-2 py-0.5 text-xs ${chip === c ? "bg-primary text-primary-foreground" : "bg-muted"}`}>
                {c}
              </button>
            ))}
          </div>
          <div className="flex min-h-48">
            <ul className="max-h-80 flex-1 overflow-y-auto p-1">
              {entries.map((e, i) => (
                <li key={e.key}>
                  <button type="button" onClick={() => openEntry(e)} className={`flex w-full flex-col rounded px-2 py-1.5 text-left ${i === highlight ? "bg-muted" : ""}`}>
                    <span className="font-medium">{e.title}</span>
                    <span className="text-xs text-muted-foreground">{e.subtitle}</span>
                  </button>
                </li>
              ))}
              {!entries.length && !text.trim() && recent.length
                ? recent.map((r) => (
                    <li key={r}>
                      <button type="button" className="w-full rounded px-2 py-1.5 text-left hover:bg-muted" onClick={() => setText(r)}>
                        {r}
                      </button>
                    </li>
                  ))
                : null}
              {!entries.length && !text.trim() && !recent.length ? <li className="p-4 text-muted-foreground">Type to search</li> : null}
              {!entries.length && text.trim() ? <li className="p-4 text-muted-foreground">No results found for “{text.trim()}”</li> : null}
            </ul>
            <div className="hidden w-64 border-l border-border p-3 text-xs whitespace-pre-wrap md:block">{current?.preview}</div>
          </div>
          <div className="flex gap-3 border-t border-border px-3 py-1.5 text-xs text-muted-foreground">
            <span>
              {entries.length} results{searching ? " · searching…" : ""}
            </span>
            <span className="ml-auto">↑↓ to navigate</span>
            <span>↵ to open</span>
            <span>esc to close</span>
          </div>
        </D.Content>
      </D.Portal>
    </D.Root>
  );
}
