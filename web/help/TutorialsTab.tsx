// The tutorials tab: who it is for, the assistant, what to continue, onboarding, progress, recent
// ones, the filters and the catalogue itself.
import { memo, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import { BookOpen, CheckSquare, Compass, PlayCircle, Workflow } from "lucide-react";
import { getMe } from "@/api/auth";
import { getOrganisations } from "@/api/orgs";
import { queryKeys } from "@/api/query";
import { displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { trackTutorialEvent, type Tutorial } from "./api";
import { useCatalog } from "./queries";
import { AssistantBox } from "./Assistant";
import {
  anyFilter,
  cardAction,
  cardBadge,
  catalogList,
  catalogSections,
  firstWord,
  matchesFilters,
  moduleLabel,
  NO_FILTERS,
  noResultsReporter,
  normalType,
  onboardingLine,
  progressSummary,
  recommended,
  TYPE_LABELS,
  typeLabel,
  type Filters,
  type StatusFilter,
} from "./rules";

const TYPE_ICONS = { checklist: CheckSquare, walkthrough: Compass, article: BookOpen, workflow: Workflow, video: PlayCircle } as const;
const STATUS_CHIPS: Array<[StatusFilter, string]> = [
  ["all", "All"],
  ["not_started", "Not started"],
  ["in_progress", "In progress"],
  ["completed", "Completed"],
];
const minutes = (t: Tutorial) => `${t.estimatedMinutes ?? 0} min`;

function Block({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="rounded-lg border border-border bg-surface p-4">
      <h2 className="mb-2 text-sm font-semibold">{title}</h2>
      {children}
    </section>
  );
}

function Row({ t, line, onOpen }: { t: Tutorial; line: string; onOpen: (slug: string) => void }) {
  return (
    <button type="button" onClick={() => onOpen(t.slug)} className="flex w-full flex-col rounded-md px-2 py-1.5 text-left hover:bg-surface-elevated">
      <span className="truncate text-sm font-medium">{t.title}</span>
      <span className="text-xs text-text-muted">{line}</span>
    </button>
  );
}

// Memoised: a keystroke in the search re-renders only the cards that come or go.
const Card = memo(function Card({ t, onOpen }: { t: Tutorial; onOpen: (slug: string) => void }) {
  const Icon = TYPE_ICONS[normalType(t.type) as keyof typeof TYPE_ICONS];
  const badge = cardBadge(t);
  return (
    <li data-testid="tutorial-card" data-slug={t.slug} className="flex flex-col gap-2 rounded-lg border border-border bg-surface p-3">
      <div className="flex items-center justify-between gap-2">
        <Icon size={16} className="text-primary" aria-hidden />
        {badge ? <span className="rounded-full bg-primary-subtle px-2 py-0.5 text-[11px] font-medium text-on-primary-subtle">{badge}</span> : null}
      </div>
      <h3 className="text-sm font-semibold">{t.title}</h3>
      <p className="line-clamp-2 text-xs text-text-secondary">{t.description}</p>
      <p className="text-xs text-text-muted">{`${moduleLabel(t.moduleId)} · ${typeLabel(t.type)} · ${minutes(t)}`}</p>
      <Button variant="secondary" size="sm" className="self-start" aria-label={`${cardAction(t)} ${t.title}`} onClick={() => onOpen(t.slug)}>
        {cardAction(t)}
      </Button>
    </li>
  );
});

function Cards({ list, onOpen }: { list: Tutorial[]; onOpen: (slug: string) => void }) {
  return (
    <ul className="grid grid-cols-[repeat(auto-fill,minmax(14rem,1fr))] gap-3">
      {list.map((t) => (
        <Card key={t.id} t={t} onOpen={onOpen} />
      ))}
    </ul>
  );
}

export function TutorialsTab({ onOpen }: { onOpen: (slug: string) => void }) {
  const catalog = useCatalog();
  const orgId = useMainStore((s) => s.organisationId);
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  const orgs = useQuery({ queryKey: queryKeys.organisations, queryFn: getOrganisations, staleTime: 60_000 });
  const [filters, setFilters] = useState<Filters>(NO_FILTERS);
  const set = (p: Partial<Filters>) => setFilters((f) => ({ ...f, ...p }));
  const list = useMemo(() => catalog.data?.tutorials ?? [], [catalog.data]);
  const found = useMemo(() => list.filter((t) => matchesFilters(t, filters)).length, [list, filters]);

  const reporter = useRef<ReturnType<typeof noResultsReporter>>(null);
  useEffect(() => {
    const r = noResultsReporter((query) => void trackTutorialEvent({ eventType: "search_no_results", metadata: { query } }));
    reporter.current = r;
    return r.stop;
  }, []);
  useEffect(() => {
    if (catalog.data) reporter.current?.update(filters.text, found);
  }, [filters.text, found, catalog.data]);

  if (catalog.isError) return <p className="text-sm text-red-500">Couldn't load your tutorials right now. Check your connection and try again.</p>;
  if (!catalog.data) return <p className="text-sm text-text-muted">Loading…</p>;

  const ctx = catalog.data.context;
  const modules = ctx.modules ?? [];
  const orgName = orgs.data?.find((o) => o.id === orgId)?.name;
  const sections = catalogSections(list);
  const summary = progressSummary(ctx.counts);
  const name = firstWord(displayName(me.data, ""));
  const recs = recommended(list, filters);
  const shown = catalogList(list, filters);
  const presentModules = [...new Set(list.map((t) => t.moduleId))];

  return (
    <div className="space-y-4">
      <header>
        <h2 className="text-lg font-semibold">Learn Corvanta</h2>
        <p className="text-sm text-text-secondary">Everything you need to work confidently, tailored to your role.</p>
        <div className="mt-2 flex flex-wrap gap-1.5" data-testid="help-badges">
          {[ctx.roleName || "Member", orgName, ...modules.map(moduleLabel)].filter(Boolean).map((b, i) => (
            <span key={i} className="rounded-full border border-border px-2 py-0.5 text-xs text-text-secondary">
              {b}
            </span>
          ))}
        </div>
      </header>
      <AssistantBox moduleId={filters.module || null} onCitation={onOpen} />
      <div className="grid gap-3 md:grid-cols-3">
        <Block title="Continue learning">
          {sections.continueLearning.length ? (
            sections.continueLearning.map((t) => <Row key={t.id} t={t} line={`Step ${(t.currentStep ?? 0) + 1} · ${minutes(t)}`} onOpen={onOpen} />)
          ) : (
            <p className="text-xs text-text-muted">Nothing in progress — pick a guide below to get started.</p>
          )}
        </Block>
        <Block title="Getting started">
          {sections.gettingStarted.length ? (
            sections.gettingStarted.map((t) => <Row key={t.id} t={t} line={onboardingLine(t)} onOpen={onOpen} />)
          ) : (
            <p className="text-xs text-text-muted">No onboarding checklist for your role yet.</p>
          )}
        </Block>
        <Block title={"Your progress" + (name ? ", " + name : "")}>
          <p className="text-2xl font-semibold" data-testid="progress-percent">
            {summary.percent}
          </p>
          <p className="text-xs">{summary.complete}</p>
          <p className="text-xs text-text-muted">{summary.rest}</p>
        </Block>
      </div>
      {sections.recentlyViewed.length ? (
        <Block title="Recently viewed">
          <div className="grid gap-1 md:grid-cols-4">
            {sections.recentlyViewed.map((t) => (
              <Row key={t.id} t={t} line={moduleLabel(t.moduleId)} onOpen={onOpen} />
            ))}
          </div>
        </Block>
      ) : null}
      <div className="flex flex-wrap items-center gap-2">
        <Input
          aria-label="Search tutorials…"
          placeholder="Search tutorials…"
          className="w-64"
          value={filters.text}
          onChange={(e) => set({ text: e.target.value })}
        />
        <select
          aria-label="Module"
          className="h-9 rounded-md border border-border bg-background px-2 text-sm"
          value={filters.module}
          onChange={(e) => set({ module: e.target.value })}
        >
          <option value="">All modules</option>
          {presentModules.map((m) => (
            <option key={m} value={m}>
              {moduleLabel(m)}
            </option>
          ))}
        </select>
        <select
          aria-label="Type"
          className="h-9 rounded-md border border-border bg-background px-2 text-sm"
          value={filters.type}
          onChange={(e) => set({ type: e.target.value })}
        >
          <option value="">All types</option>
          {Object.entries(TYPE_LABELS).map(([id, label]) => (
            <option key={id} value={id}>
              {label}
            </option>
          ))}
        </select>
        <div className="flex gap-1" role="group" aria-label="Status">
          {STATUS_CHIPS.map(([id, label]) => (
            <button
              key={id}
              type="button"
              aria-pressed={filters.status === id}
              onClick={() => set({ status: id })}
              className={`rounded-full border px-2.5 py-1 text-xs ${filters.status === id ? "border-primary bg-primary-subtle text-primary" : "border-border text-text-secondary"}`}
            >
              {label}
            </button>
          ))}
        </div>
      </div>
      {recs.length ? (
        <section aria-label="Recommended for you">
          <h2 className="mb-2 text-sm font-semibold">Recommended for you</h2>
          <Cards list={recs} onOpen={onOpen} />
        </section>
      ) : null}
      {shown.groups.length ? (
        shown.groups.map((g) => (
          <section key={g.moduleId ?? "all"} aria-label={g.label || "Tutorials"}>
            {shown.grouped ? <h2 className="mb-2 text-sm font-semibold">{`${g.label} (${g.items.length})`}</h2> : null}
            <Cards list={g.items} onOpen={onOpen} />
          </section>
        ))
      ) : (
        <div className="rounded-lg border border-dashed border-border p-6 text-center">
          <p className="text-sm font-medium">No tutorials match your filters.</p>
          <p className="text-xs text-text-muted">{anyFilter(filters) ? "Try a different search — or ask the assistant above." : ""}</p>
        </div>
      )}
    </div>
  );
}
