// The hub's own tabs: overview, pending evaluations, decisions with offers, and templates.
import { useState } from "react";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { EmptyState } from "@/ui/misc";
import {
  createTemplate,
  deleteTemplate,
  updateOfferStatus,
  updateTemplate,
  upsertOffer,
  useChange,
  useDecisions,
  useOffers,
  useOverview,
  usePendingEvaluations,
  useTemplates,
} from "./api";
import { STAGE_LABELS } from "./talent";
import type { HiringDecision, InterviewTemplate } from "./types";
import { ListState, SelectField, StatCard, TextArea } from "./ui";

export function OverviewPanel() {
  const o = useOverview();
  return (
    <ListState q={o} failure="Couldn't load interview overview">
      {() => {
        const d = o.data!;
        const stages = Object.entries(d.candidatesByStage ?? {}).filter(([, n]) => n > 0);
        return (
          <div className="space-y-4">
            <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
              <StatCard label="Open positions" value={d.openJobs} />
              <StatCard label="Candidates" value={d.totalCandidates} />
              <StatCard label="Interviews today" value={d.interviewsToday} />
              <StatCard label="Pending evaluations" value={d.pendingEvaluations} />
            </div>
            <section className="rounded-lg border border-border p-3">
              <h2 className="mb-2 text-sm font-semibold">Pipeline</h2>
              {stages.length ? (
                <ul className="grid grid-cols-2 gap-1 text-sm md:grid-cols-4">
                  {stages.map(([s, n]) => (
                    <li key={s}>
                      {STAGE_LABELS[s] ?? s}: {n}
                    </li>
                  ))}
                </ul>
              ) : (
                <p className="text-sm text-text-muted">No candidates in the pipeline yet.</p>
              )}
            </section>
          </div>
        );
      }}
    </ListState>
  );
}

export function EvaluationsPanel() {
  const q = usePendingEvaluations();
  return (
    <section className="space-y-2">
      <h2 className="text-sm font-semibold">Pending evaluations</h2>
      <ListState q={q} failure="Couldn't load interview sessions">
        {() =>
          (q.data ?? []).length === 0 ? (
            <p className="text-sm text-text-muted">No pending evaluations</p>
          ) : (
            <ul className="divide-y divide-border text-sm">
              {(q.data ?? []).map((e) => (
                <li key={e.id} className="flex justify-between py-2">
                  <span>
                    {e.session?.candidate?.name ?? "Candidate"}
                    <span className="block text-xs text-text-muted">{e.session?.jobOpening?.title ?? "—"}</span>
                  </span>
                  <span className="text-xs">{e.source === "ai" || e.status === "ai_generated" ? "AI generated" : e.status}</span>
                </li>
              ))}
            </ul>
          )
        }
      </ListState>
    </section>
  );
}

function OfferDialog({ decision, onClose }: { decision: HiringDecision; onClose(): void }) {
  const [v, setV] = useState({ title: "Employment Offer", amount: "", currency: "INR", joiningDate: "", expiresAt: "", content: "" });
  const [error, setError] = useState("");
  const change = useChange();
  const set = (k: keyof typeof v, x: string) => setV((s) => ({ ...s, [k]: x }));
  const save = async () => {
    const amount = Number(v.amount);
    if (!v.amount.trim() || !(amount > 0)) return setError("Annual compensation is required");
    await change(
      () =>
        upsertOffer({
          applicationId: decision.applicationId,
          title: v.title.trim() || "Employment Offer",
          joiningDate: v.joiningDate || null,
          expiresAt: v.expiresAt || null,
          compensation: { amount, currency: (v.currency.trim() || "INR").toUpperCase(), period: "annual" },
          content: v.content.trim() || null,
        }),
      "Offer saved",
      onClose,
    );
  };
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Create offer" description={decision.application.candidate?.name}>
      <form className="space-y-3" onSubmit={(e) => (e.preventDefault(), void save())}>
        <Field label="Offer title" value={v.title} onChange={(e) => set("title", e.target.value)} />
        <Field label="Annual compensation" type="number" min={0} value={v.amount} onChange={(e) => (set("amount", e.target.value), setError(""))} />
        {error ? (
          <p role="alert" className="text-xs text-red-500">
            {error}
          </p>
        ) : null}
        <Field label="Currency" value={v.currency} onChange={(e) => set("currency", e.target.value.toUpperCase())} />
        <Field label="Joining date" type="date" value={v.joiningDate} onChange={(e) => set("joiningDate", e.target.value)} />
        <Field label="Offer expires" type="date" value={v.expiresAt} onChange={(e) => set("expiresAt", e.target.value)} />
        <TextArea label="Offer terms" value={v.content} onChange={(e) => set("content", e.target.value)} />
        <div className="flex justify-end">
          <Button type="submit">Save draft offer</Button>
        </div>
      </form>
    </Dialog>
  );
}

export function DecisionsPanel() {
  const decisions = useDecisions();
  const offers = useOffers();
  const mc = useMemberContext();
  const change = useChange();
  const [offering, setOffering] = useState<HiringDecision | null>(null);
  const offered = new Set((offers.data ?? []).map((o) => o.applicationId));
  const step = (id: string, status: string) => change(() => updateOfferStatus(id, status));
  const canMake = !!mc?.can("interview.decision.make");
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <section className="space-y-2" data-testid="decisions">
        <h2 className="text-sm font-semibold">Hiring decisions</h2>
        <ListState q={decisions} failure="Couldn't load candidates">
          {() => (
            <ul className="divide-y divide-border text-sm">
              {(decisions.data ?? []).map((d) => (
                <li key={d.id} className="flex items-center justify-between gap-2 py-2" data-testid="decision-row">
                  <span>
                    {d.application.candidate?.name}
                    <span className="block text-xs text-text-muted">
                      {d.application.jobOpening?.title} · {d.decision}
                      {d.rationale ? ` — ${d.rationale}` : ""}
                    </span>
                  </span>
                  {d.decision === "offer" && !offered.has(d.applicationId) && canMake ? (
                    <Button size="sm" onClick={() => setOffering(d)}>
                      Create offer
                    </Button>
                  ) : null}
                </li>
              ))}
            </ul>
          )}
        </ListState>
      </section>
      <section className="space-y-2" data-testid="offers">
        <h2 className="text-sm font-semibold">Offers</h2>
        <ListState q={offers} failure="Couldn't load candidates">
          {() => (
            <ul className="divide-y divide-border text-sm">
              {(offers.data ?? []).map((o) => (
                <li key={o.id} className="flex items-center justify-between gap-2 py-2" data-testid="offer-row">
                  <span>
                    {o.application?.candidate?.name ?? o.title}
                    <span className="block text-xs text-text-muted">
                      {o.compensation.currency} {o.compensation.amount.toLocaleString()} · <span data-testid="offer-status">{o.status}</span>
                    </span>
                  </span>
                  {canMake ? (
                    <span className="flex gap-1">
                      {o.status === "draft" ? (
                        <Button size="sm" onClick={() => void step(o.id, "sent")}>
                          Send
                        </Button>
                      ) : null}
                      {o.status === "sent" ? (
                        <Button size="sm" onClick={() => void step(o.id, "accepted")}>
                          Accept
                        </Button>
                      ) : null}
                      {o.status === "sent" ? (
                        <Button size="sm" variant="secondary" onClick={() => void step(o.id, "declined")}>
                          Decline
                        </Button>
                      ) : null}
                    </span>
                  ) : null}
                </li>
              ))}
            </ul>
          )}
        </ListState>
      </section>
      {offering ? <OfferDialog decision={offering} onClose={() => setOffering(null)} /> : null}
    </div>
  );
}

type Q = { question: string; category: string };
function TemplateDialog({ template, onClose }: { template: InterviewTemplate | null; onClose(): void }) {
  const [v, setV] = useState({
    name: template?.name ?? "",
    description: template?.description ?? "",
    difficulty: template?.config.difficulty ?? "medium",
    duration: String(template?.config.duration ?? 60),
    categories: (template?.config.categories ?? []).join(", "),
  });
  const [questions, setQuestions] = useState<Q[]>(() =>
    [...(template?.questions ?? [])].sort((a, b) => a.sortOrder - b.sortOrder).map(({ question, category }) => ({ question, category })),
  );
  const [error, setError] = useState("");
  const change = useChange();
  const set = (k: keyof typeof v, x: string) => setV((s) => ({ ...s, [k]: x }));
  const save = async () => {
    if (!v.name.trim()) return setError("Name is required");
    const body = {
      name: v.name.trim(),
      description: v.description.trim() || null,
      config: {
        difficulty: v.difficulty,
        duration: Math.max(5, Math.trunc(Number(v.duration)) || 60),
        categories: v.categories
          .split(",")
          .map((c) => c.trim())
          .filter(Boolean),
      },
      questions: questions
        .filter((q) => q.question.trim())
        .map((q, i) => ({ question: q.question.trim(), category: q.category.trim() || "general", sortOrder: i })),
    };
    await change(() => (template ? updateTemplate(template.id, body) : createTemplate(body)), "Template saved", onClose);
  };
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      className="max-h-[90vh] overflow-y-auto"
      title={template ? "Edit template" : "New template"}
      description={template ? "Update this template and its questions." : "Create a reusable AI interview template."}
    >
      <form className="space-y-3" onSubmit={(e) => (e.preventDefault(), void save())}>
        <Field label="Name" placeholder="e.g. Senior Frontend Screen" value={v.name} onChange={(e) => (set("name", e.target.value), setError(""))} />
        {error ? (
          <p role="alert" className="text-xs text-red-500">
            {error}
          </p>
        ) : null}
        <TextArea label="Description" value={v.description} onChange={(e) => set("description", e.target.value)} />
        <div className="grid grid-cols-2 gap-2">
          <SelectField
            label="Difficulty"
            options={[
              ["easy", "Easy"],
              ["medium", "Medium"],
              ["hard", "Hard"],
            ]}
            value={v.difficulty}
            onChange={(e) => set("difficulty", e.target.value)}
          />
          <Field label="Duration (min)" type="number" min={5} value={v.duration} onChange={(e) => set("duration", e.target.value)} />
        </div>
        <Field label="Categories (comma-separated)" value={v.categories} onChange={(e) => set("categories", e.target.value)} />
        <div className="space-y-2">
          <div className="flex items-center justify-between">
            <span className="text-sm font-medium">Questions</span>
            <Button size="sm" variant="secondary" onClick={() => setQuestions((q) => [...q, { question: "", category: "" }])}>
              Add
            </Button>
          </div>
          {questions.map((q, i) => (
            <div key={i} className="grid grid-cols-[1fr_8rem] gap-2">
              <input
                aria-label={`Question ${i + 1}`}
                className="h-9 rounded-md border border-border bg-background px-2 text-sm"
                value={q.question}
                onChange={(e) => setQuestions((l) => l.map((x, j) => (j === i ? { ...x, question: e.target.value } : x)))}
              />
              <input
                aria-label={`Category ${i + 1}`}
                className="h-9 rounded-md border border-border bg-background px-2 text-sm"
                value={q.category}
                onChange={(e) => setQuestions((l) => l.map((x, j) => (j === i ? { ...x, category: e.target.value } : x)))}
              />
            </div>
          ))}
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit">Save template</Button>
        </div>
      </form>
    </Dialog>
  );
}

export function TemplatesPanel() {
  const mc = useMemberContext();
  const canView = !!mc?.can("interview.template.view");
  const q = useTemplates(canView);
  const change = useChange();
  const [editing, setEditing] = useState<InterviewTemplate | "new" | null>(null);
  const [deleting, setDeleting] = useState<InterviewTemplate | null>(null);
  if (!canView) return <EmptyState title="Templates hidden" description="You don't have permission to view interview templates." />;
  const remove = (t: InterviewTemplate) => (setDeleting(null), change(() => deleteTemplate(t.id), "Template deleted"));
  return (
    <section className="space-y-2" data-testid="templates">
      <div className="flex items-center justify-between">
        <h2 className="text-sm font-semibold">Interview templates</h2>
        {mc?.can("interview.template.create") ? (
          <Button size="sm" onClick={() => setEditing("new")}>
            New template
          </Button>
        ) : null}
      </div>
      <ListState q={q} failure="Couldn't load interview templates">
        {() => (
          <ul className="divide-y divide-border text-sm">
            {(q.data ?? []).map((t) => (
              <li key={t.id} className="flex items-center justify-between gap-2 py-2" data-testid="template-row">
                <span>
                  <span className="font-medium">{t.name}</span>
                  <span className="block text-xs text-text-muted">{t.description || "No description"}</span>
                  <span className="block text-xs">
                    {t.config.difficulty} · {t.config.duration} min · {t.config.categories.join(", ")} · {t.questions.length} questions
                  </span>
                </span>
                <span className="flex gap-1">
                  {mc?.can("interview.template.edit") ? (
                    <Button size="sm" variant="ghost" onClick={() => setEditing(t)}>
                      Edit
                    </Button>
                  ) : null}
                  {mc?.can("interview.template.delete") ? (
                    <Button size="sm" variant="ghost" onClick={() => setDeleting(t)}>
                      Delete
                    </Button>
                  ) : null}
                </span>
              </li>
            ))}
          </ul>
        )}
      </ListState>
      {editing ? <TemplateDialog template={editing === "new" ? null : editing} onClose={() => setEditing(null)} /> : null}
      {deleting ? (
        <Dialog open onOpenChange={(o) => !o && setDeleting(null)} title={`Delete the template "${deleting.name}"?`}>
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={() => setDeleting(null)}>
              Cancel
            </Button>
            <Button onClick={() => void remove(deleting)}>Delete</Button>
          </div>
        </Dialog>
      ) : null}
    </section>
  );
}
