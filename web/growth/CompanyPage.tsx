// The company page: header actions (move, campaign, owner, AI research, rescore, push to the
// product) and the tabs Overview, Research, Signals, People, Outreach, Sources and Activity.
// Research and provider text is shown as text, never as markup.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorToast, toast } from "@/store/toasts";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { SkeletonRows } from "@/ui/misc";
import { send, useCampaigns, useCompany, useGrowthAction, useGrowthUsers, type Company, type Research } from "./api";
import { MessageEditor, type Draft } from "./MessageEditor";
import { FitBadge, GrowthLink, Label, LoadFailed, SELECT, ToneBadge } from "./common";
import {
  activityMark,
  emailStatusLook,
  employeesText,
  growthDate,
  relativeTime,
  reviewLook,
  signalLabel,
  signalLook,
  stageLabel,
  stageTone,
  STAGE_ORDER,
  words,
} from "./vocab";

const TABS = ["Overview", "Research", "Signals", "People", "Outreach", "Sources", "Activity"] as const;
type Tab = (typeof TABS)[number];

export function CompanyPage({ id }: { id: string }) {
  const company = useCompany(id);
  const [tab, setTab] = useState<Tab>("Overview");
  if (company.isError && !company.data) return <LoadFailed error={company.error} retry={() => void company.refetch()} />;
  if (!company.data) return <SkeletonRows rows={8} />;
  const c = company.data;
  const count: Partial<Record<Tab, number>> = { Signals: c.signals.length, People: c.contacts.length, Outreach: c.messages.length };
  return (
    <section className="flex flex-col gap-4 p-6">
      <Header c={c} />
      <div role="tablist" className="flex gap-1 border-b border-border">
        {TABS.map((t) => (
          <button
            key={t}
            role="tab"
            type="button"
            aria-selected={tab === t}
            onClick={() => setTab(t)}
            className={`px-3 py-2 text-sm ${tab === t ? "border-b-2 border-primary font-medium" : "text-text-muted"}`}
          >
            {count[t] !== undefined ? `${t} (${count[t]})` : t}
          </button>
        ))}
      </div>
      <div role="tabpanel">
        {tab === "Overview" ? <Overview c={c} /> : null}
        {tab === "Research" ? <ResearchTab c={c} /> : null}
        {tab === "Signals" ? <Signals c={c} /> : null}
        {tab === "People" ? <People c={c} /> : null}
        {tab === "Outreach" ? <Outreach c={c} /> : null}
        {tab === "Sources" ? <Sources c={c} /> : null}
        {tab === "Activity" ? <ActivityTab c={c} /> : null}
      </div>
    </section>
  );
}

/** Refreshes the company a little later, when the service has done the queued work. */
function useLaterRefresh() {
  const qc = useQueryClient();
  const timers = useRef<number[]>([]);
  useEffect(() => () => timers.current.forEach((t) => window.clearTimeout(t)), []);
  return (ms: number) => {
    timers.current.push(
      window.setTimeout(() => {
        void qc.invalidateQueries({ queryKey: ["company"] });
        void qc.invalidateQueries({ queryKey: ["research"] });
        void qc.invalidateQueries({ queryKey: ["ai-runs"] });
      }, ms),
    );
  };
}

function Header({ c }: { c: Company }) {
  const users = useGrowthUsers();
  const campaigns = useCampaigns();
  const refreshLater = useLaterRefresh();
  const setTab = useMainStore((s) => s.setGrowthTab);
  const refresh = ["company", "companies", "pipeline"];
  const act = useGrowthAction(({ method, path, body }: { method: string; path: string; body?: unknown }) => send(method, path, body), refresh);
  const path = `/companies/${encodeURIComponent(c.id)}`;
  const run = async (req: { method: string; path: string; body?: unknown }, ok: string | ((r: unknown) => string)) => {
    try {
      const r = await act.mutateAsync(req);
      toast.success(typeof ok === "string" ? ok : ok(r));
      return true;
    } catch (e) {
      errorToast(e);
      return false;
    }
  };
  const active = (users.data ?? []).filter((u) => u.isActive);
  const [draft, setDraft] = useState<Draft | null>(null);
  return (
    <header className="flex flex-col gap-3">
      {draft ? <MessageEditor draft={draft} title="Generated message — review before approving" onClose={() => setDraft(null)} /> : null}
      <button type="button" className="self-start text-xs text-primary hover:underline" onClick={() => setTab("companies")}>
        ← Companies
      </button>
      <div className="flex flex-wrap items-center gap-2">
        <h1 className="text-xl font-semibold">{c.name}</h1>
        <FitBadge score={c.icpScore} />
        <ToneBadge tone={stageTone(c.stage)}>{stageLabel(c.stage)}</ToneBadge>
      </div>
      <div className="flex flex-wrap items-center gap-x-3 text-sm text-text-muted">
        <GrowthLink href={c.website}>{c.website}</GrowthLink>
        <span>{c.industry}</span>
        <span>{[c.city, c.country].filter(Boolean).join(", ")}</span>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <select
          aria-label="Move to…"
          className={SELECT}
          value=""
          onChange={(e) =>
            e.target.value && void run({ method: "POST", path: `${path}/stage`, body: { toStage: e.target.value } }, `Moved to ${stageLabel(e.target.value)}`)
          }
        >
          <option value="">Move to…</option>
          {STAGE_ORDER.filter((s) => s !== c.stage).map((s) => (
            <option key={s} value={s}>
              {stageLabel(s)}
            </option>
          ))}
        </select>
        <select
          aria-label="Campaign"
          className={SELECT}
          value={c.campaignId ?? ""}
          onChange={(e) => void run({ method: "PATCH", path, body: { campaignId: e.target.value || null } }, "Campaign updated")}
        >
          <option value="">Add to campaign…</option>
          {(campaigns.data ?? []).map((k) => (
            <option key={k.id} value={k.id}>
              {k.id === c.campaignId ? `Campaign: ${k.name}` : k.name}
            </option>
          ))}
        </select>
        <select
          aria-label="Owner"
          className={SELECT}
          value={c.owner?.id ?? ""}
          onChange={(e) => void run({ method: "PATCH", path, body: { ownerId: e.target.value || null } }, "Owner updated")}
        >
          <option value="">Unassigned</option>
          {c.owner && !active.some((u) => u.id === c.owner!.id) ? <option value={c.owner.id}>{c.owner.name}</option> : null}
          {active.map((u) => (
            <option key={u.id} value={u.id}>
              {u.name}
            </option>
          ))}
        </select>
        <Button
          size="sm"
          variant="secondary"
          onClick={() =>
            void run({ method: "POST", path: `/research/company/${encodeURIComponent(c.id)}` }, "AI research queued").then((ok) => ok && refreshLater(3000))
          }
        >
          AI Research
        </Button>
        <Button
          size="sm"
          variant="secondary"
          onClick={() =>
            void run({ method: "POST", path: `/scoring/company/${encodeURIComponent(c.id)}/recalculate` }, "Rescore queued").then(
              (ok) => ok && refreshLater(2000),
            )
          }
        >
          Rescore
        </Button>
        <Button
          size="sm"
          variant="secondary"
          disabled={act.isPending}
          onClick={() =>
            void act.mutateAsync({ method: "POST", path: "/outreach/generate", body: { companyId: c.id } }).then((d) => setDraft(d as Draft), errorToast)
          }
        >
          Generate Message
        </Button>
        <Button
          size="sm"
          variant="secondary"
          onClick={() =>
            void run({ method: "POST", path: `/integrations/corvanta/push-lead/${encodeURIComponent(c.id)}` }, (r) =>
              (r as { disabled?: boolean } | null)?.disabled ? "Integration disabled — logged locally" : "Lead pushed to Corvanta",
            )
          }
        >
          Push to Corvanta
        </Button>
      </div>
    </header>
  );
}

const Box = ({ title, children }: { title: string; children: ReactNode }) => (
  <div className="rounded-md border border-border p-3">
    <h2 className="mb-2 text-xs font-semibold uppercase tracking-wide text-text-muted">{title}</h2>
    {children}
  </div>
);
const latest = (c: Company, kind: Research["kind"]) => c.research.find((r) => r.kind === kind);
const asList = (v: unknown): string[] => (Array.isArray(v) ? v.map((x) => String(x)) : v == null || v === "" ? [] : [String(v)]);
function Items({ value }: { value: unknown }) {
  const l = asList(value);
  if (!l.length) return <p className="text-sm">—</p>;
  return (
    <ul className="list-disc pl-5 text-sm">
      {l.map((x, i) => (
        <li key={i}>{x}</li>
      ))}
    </ul>
  );
}

function Overview({ c }: { c: Company }) {
  const angle = latest(c, "sales_angle");
  const score = c.scores[0];
  const primary = c.contacts.find((x) => x.isPrimary) ?? c.contacts[0];
  const open = c.reviewItems.filter((r) => r.status === "OPEN");
  const estimated = c.employeeCountConfidence === "ESTIMATED" ? " (estimated)" : "";
  return (
    <div className="grid grid-cols-1 gap-3 lg:grid-cols-2">
      <Box title="WHY THIS COMPANY?">
        {angle ? (
          <div className="flex flex-col gap-2 text-sm">
            <Label>Verified facts</Label>
            <Items value={angle.output.verifiedFacts} />
            <Label>AI interpretation</Label>
            <p>{asList(angle.output.aiInterpretation).join(" ") || "—"}</p>
            <Label>Recommended pitch</Label>
            <p>{asList(angle.output.recommendedPitch).join(" ") || "—"}</p>
          </div>
        ) : (
          <ul className="text-sm">
            <li>
              Employees: {employeesText(c)}
              {estimated}
            </li>
            <li>Industry: {c.industry}</li>
            {c.signals.slice(0, 4).map((s) => (
              <li key={s.id}>
                {signalLook(s.type).mark} {signalLabel(s.type)}
              </li>
            ))}
          </ul>
        )}
      </Box>
      <Box title="Score breakdown">
        {score ? (
          <div className="flex flex-col gap-1.5">
            <p className="text-lg font-semibold" data-testid="score-total">
              {score.total}/100
            </p>
            {Object.entries(score.components).map(([k, v]) => (
              <div key={k} className="text-xs">
                <div className="flex justify-between">
                  <span>{k}</span>
                  <span>
                    {v.score}/{v.max}
                  </span>
                </div>
                <div className="h-1.5 rounded bg-surface-elevated">
                  <div className="h-full rounded bg-primary" style={{ width: `${v.max > 0 ? (100 * v.score) / v.max : 0}%` }} />
                </div>
              </div>
            ))}
          </div>
        ) : (
          <p className="text-sm text-text-muted">Not scored yet.</p>
        )}
      </Box>
      <Notes c={c} />
      <Box title="Details">
        <dl className="grid grid-cols-[auto_1fr] gap-x-3 text-sm">
          <dt className="text-text-muted">Address</dt>
          <dd>{c.address || "—"}</dd>
          <dt className="text-text-muted">Phone</dt>
          <dd>{c.phone ? <GrowthLink href={`tel:${c.phone.replace(/\s/g, "")}`}>{c.phone}</GrowthLink> : "—"}</dd>
          <dt className="text-text-muted">Rating</dt>
          <dd>{c.rating != null ? `${c.rating} / 5` : "—"}</dd>
          <dt className="text-text-muted">Owner</dt>
          <dd>{c.owner?.name ?? "Unassigned"}</dd>
        </dl>
      </Box>
      <Box title="Primary contact">
        {primary ? (
          <p className="text-sm">
            {primary.name}
            {primary.title ? ` · ${primary.title}` : ""} · {primary.email ?? "no email"}
          </p>
        ) : (
          <p className="text-sm text-text-muted">No contacts found — check the manual review queue.</p>
        )}
      </Box>
      <Box title="Open review items">
        {open.length ? (
          <ul className="text-sm">
            {open.map((r) => (
              <li key={r.id}>
                {reviewLook(r.category).mark} {words(r.category)}
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-sm text-text-muted">None</p>
        )}
      </Box>
      <Box title="Corvanta sync">
        <p className="text-sm">
          {c.corvantaSync
            ? `${c.corvantaSync.status} · ${c.corvantaSync.lastEvent ?? "—"}${c.corvantaSync.lastSyncAt ? ` · ${relativeTime(c.corvantaSync.lastSyncAt)}` : ""}`
            : "Not synced"}
        </p>
      </Box>
    </div>
  );
}

function Notes({ c }: { c: Company }) {
  const [body, setBody] = useState("");
  const add = useGrowthAction((b: string) => send("POST", `/companies/${encodeURIComponent(c.id)}/notes`, { body: b }), ["company"]);
  return (
    <Box title="Notes">
      <form
        className="mb-2 flex gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          add.mutate(body.trim(), { onSuccess: () => setBody(""), onError: (er) => errorToast(er) });
        }}
      >
        <Input aria-label="Add note" placeholder="Add a note" value={body} onChange={(e) => setBody(e.target.value)} />
        <Button type="submit" size="sm" disabled={!body.trim() || add.isPending}>
          Add
        </Button>
      </form>
      <ul className="flex flex-col gap-1 text-sm">
        {c.notes.map((n) => (
          <li key={n.id}>
            <span className="whitespace-pre-wrap">{n.body}</span>
            <span className="ml-2 text-xs text-text-muted">
              {n.user.name} · {relativeTime(n.createdAt)}
            </span>
          </li>
        ))}
      </ul>
    </Box>
  );
}

function ResearchTab({ c }: { c: Company }) {
  const r = latest(c, "company_research");
  const refreshLater = useLaterRefresh();
  const go = useGrowthAction(() => send("POST", `/research/company/${encodeURIComponent(c.id)}`), []);
  const runIt = () =>
    go.mutate(undefined, {
      onSuccess: () => {
        toast.success("AI research queued");
        refreshLater(3000);
      },
      onError: (e) => errorToast(e),
    });
  const o = r?.output ?? {};
  return (
    <div className="flex flex-col gap-3">
      <div>
        <Button size="sm" onClick={runIt} disabled={go.isPending}>
          {r ? "Regenerate" : "Run AI research"}
        </Button>
      </div>
      {r ? (
        <div className="flex flex-col gap-3 text-sm" data-testid="research">
          <ToneBadge tone="purple">AI GENERATED</ToneBadge>
          <p>{asList(o.companySummary).join(" ")}</p>
          {(
            [
              ["Team characteristics", o.teamCharacteristics],
              ["Growth indicators", o.growthIndicators],
              ["Likely challenges", o.likelyChallenges],
              ["Possible workplace problems", o.possibleWorkplaceProblems],
              ["Corvanta use cases", o.corvantaUseCases],
            ] as const
          ).map(([title, v]) => (
            <div key={title}>
              <Label>{title}</Label>
              <Items value={v} />
            </div>
          ))}
          <p>
            <Label>Recommended persona</Label> {asList(o.recommendedPersona).join(" ") || "—"}
          </p>
          <p>
            <Label>Sales angle</Label> {asList(o.recommendedSalesAngle).join(" ") || "—"}
          </p>
          <p>
            <Label>Approach</Label> {asList(o.recommendedOutreachApproach).join(" ") || "—"}
          </p>
          <p>
            <Label>Confidence</Label> {typeof o.confidence === "number" ? `${Math.round(o.confidence * 100)}%` : "—"}
          </p>
        </div>
      ) : (
        <p className="text-sm text-text-muted">No research yet — qualify companies or run batch research.</p>
      )}
    </div>
  );
}

function Signals({ c }: { c: Company }) {
  if (!c.signals.length) return <p className="text-sm text-text-muted">No signals detected.</p>;
  return (
    <ul className="flex flex-col gap-2">
      {c.signals.map((s) => {
        const look = signalLook(s.type);
        return (
          <li key={s.id} className="flex flex-wrap items-center gap-2 text-sm">
            <ToneBadge tone={look.tone}>
              {look.mark ? `${look.mark} ` : ""}
              {signalLabel(s.type)}
            </ToneBadge>
            <span>{s.value}</span>
            <span className="text-xs text-text-muted">
              {Math.round(s.confidence * 100)}% · {s.source} · {growthDate(s.detectedAt)} → {growthDate(s.expiresAt)}
            </span>
            {s.sourceUrl ? <GrowthLink href={s.sourceUrl} className="text-xs" /> : null}
          </li>
        );
      })}
    </ul>
  );
}

function People({ c }: { c: Company }) {
  const [f, setF] = useState({ name: "", title: "", email: "" });
  const add = useGrowthAction(
    (b: typeof f) => send("POST", "/contacts", { companyId: c.id, ...b, name: b.name.trim(), isDecisionMaker: true, isPrimary: c.contacts.length === 0 }),
    ["company", "contacts"],
  );
  return (
    <div className="flex flex-col gap-3">
      {c.contacts.length === 0 ? <p className="text-sm text-text-muted">No contacts found — check the manual review queue.</p> : null}
      <ul className="flex flex-col divide-y divide-border">
        {c.contacts.map((p) => {
          const st = emailStatusLook(p.emailStatus);
          return (
            <li key={p.id} className="flex flex-wrap items-center gap-2 py-2 text-sm">
              <span className="font-medium">{p.name}</span>
              {p.title ? <span className="text-text-muted">{p.title}</span> : null}
              {p.isDecisionMaker ? <ToneBadge tone="blue">Decision maker</ToneBadge> : null}
              {p.isPrimary ? <ToneBadge tone="green">Primary</ToneBadge> : null}
              {p.email ? (
                <>
                  <GrowthLink href={`mailto:${p.email}`}>{p.email}</GrowthLink>
                  <ToneBadge tone={st.tone}>{st.label}</ToneBadge>
                </>
              ) : (
                <span className="text-text-muted">no email</span>
              )}
              {p.linkedinUrl ? <GrowthLink href={p.linkedinUrl}>LinkedIn</GrowthLink> : null}
            </li>
          );
        })}
      </ul>
      <form
        className="flex flex-wrap items-end gap-2"
        aria-label="Add a contact"
        onSubmit={(e) => {
          e.preventDefault();
          add.mutate(f, {
            onSuccess: () => {
              toast.success("Contact added");
              setF({ name: "", title: "", email: "" });
            },
            onError: (er) => errorToast(er),
          });
        }}
      >
        <label className="flex flex-col gap-1">
          <Label>Name</Label>
          <Input value={f.name} onChange={(e) => setF({ ...f, name: e.target.value })} required />
        </label>
        <label className="flex flex-col gap-1">
          <Label>Title</Label>
          <Input value={f.title} onChange={(e) => setF({ ...f, title: e.target.value })} />
        </label>
        <label className="flex flex-col gap-1">
          <Label>Email</Label>
          <Input type="email" value={f.email} onChange={(e) => setF({ ...f, email: e.target.value })} />
        </label>
        <Button type="submit" size="sm" disabled={!f.name.trim() || add.isPending}>
          Add contact
        </Button>
      </form>
    </div>
  );
}

function Outreach({ c }: { c: Company }) {
  if (!c.messages.length) return <p className="text-sm text-text-muted">No messages yet.</p>;
  return (
    <ul className="flex flex-col divide-y divide-border">
      {c.messages.map((m) => (
        <li key={m.id} className="flex flex-wrap items-center gap-2 py-2 text-sm">
          <span className="font-medium">{m.subject}</span>
          <span className="text-text-muted">{words(m.status)}</span>
          <span className="text-text-muted">{m.contact?.name ?? "—"}</span>
          <span className="text-xs text-text-muted">{growthDate(m.createdAt)}</span>
        </li>
      ))}
    </ul>
  );
}

function Sources({ c }: { c: Company }) {
  return (
    <div className="flex flex-col gap-3 text-sm">
      <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1">
        <dt className="text-text-muted">Provider</dt>
        <dd>{c.provider}</dd>
        <dt className="text-text-muted">Source URL</dt>
        <dd>{c.sourceUrl ? <GrowthLink href={c.sourceUrl} /> : "—"}</dd>
        <dt className="text-text-muted">Employee-count source</dt>
        <dd>{c.employeeCountSource ?? "—"}</dd>
        <dt className="text-text-muted">Normalised name</dt>
        <dd>{c.normalizedName}</dd>
      </dl>
      <div>
        <Label>Raw provider record</Label>
        <pre className="mt-1 max-h-96 overflow-auto rounded-md bg-surface-elevated p-3 text-xs">{JSON.stringify(c.providerData ?? null, null, 2)}</pre>
      </div>
    </div>
  );
}

function ActivityTab({ c }: { c: Company }) {
  return (
    <div className="grid grid-cols-1 gap-3 lg:grid-cols-2">
      <Box title="Activity">
        {c.activities.length ? (
          <ul className="flex flex-col gap-1 text-sm">
            {c.activities.map((a) => (
              <li key={a.id}>
                {activityMark(a.type)} {a.message} <span className="text-xs text-text-muted">{relativeTime(a.createdAt)}</span>
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-sm text-text-muted">No activity yet.</p>
        )}
      </Box>
      <Box title="Pipeline history">
        {c.pipelineEvents.length ? (
          <ul className="flex flex-col gap-1 text-sm" aria-label="Pipeline history">
            {c.pipelineEvents.map((e) => (
              <li key={e.id}>
                {stageLabel(e.fromStage)} → {stageLabel(e.toStage)} <span className="text-xs text-text-muted">{relativeTime(e.createdAt)}</span> · {e.source}
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-sm text-text-muted">No moves yet.</p>
        )}
      </Box>
    </div>
  );
}
