// Manual review: open items 20 a page (read every 8 s), chips per category with their open counts,
// and each card's actions.
import { useState } from "react";
import { errorToast, toast } from "@/store/toasts";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { EmptyState } from "@/ui/misc";
import { send, useGrowthAction, useReview, type ReviewItem } from "./api";
import { Chip, Pager, ToneBadge, Read } from "./common";
import { REVIEW_CATEGORIES, employeesText, reviewLook, stageLabel, words } from "./vocab";

const REFRESH = ["review", "companies", "company", "pipeline"];

export function ReviewView() {
  const [category, setCategory] = useState("");
  const [page, setPage] = useState(1);
  const [adding, setAdding] = useState<ReviewItem | null>(null);
  const list = useReview(category, page);
  const counts = list.data?.openByCategory ?? {};
  const sum = Object.values(counts).reduce((a, b) => a + b, 0);
  const pick = (c: string) => {
    setCategory(c);
    setPage(1);
  };
  return (
    <section className="flex flex-col gap-4 p-6">
      <header>
        <h1 className="text-xl font-semibold">Manual Review</h1>
        <p className="text-sm text-text-muted">Items that need a human — bad data, missing emails, unclear contacts.</p>
      </header>
      <div className="flex flex-wrap gap-1.5" aria-label="Review categories">
        <Chip on={category === ""} onClick={() => pick("")}>
          All ({sum})
        </Chip>
        {REVIEW_CATEGORIES.map((c) => (
          <Chip key={c} on={category === c} onClick={() => pick(c)}>
            {reviewLook(c).mark} {words(c)} ({counts[c] ?? 0})
          </Chip>
        ))}
      </div>
      <Read query={list} rows={5}>
        {(data) =>
          data.items.length === 0 ? (
            <EmptyState title="Review queue is clear" description="New items appear as discovery and enrichment run." />
          ) : (
            <>
              <ul className="flex flex-col gap-2">
                {data.items.map((item) => (
                  <ReviewCard key={item.id} item={item} onAddEmail={() => setAdding(item)} />
                ))}
              </ul>
              <div className="flex justify-end">
                <Pager page={page} totalPages={data.totalPages} onPage={setPage} busy={list.isPlaceholderData} />
              </div>
            </>
          )
        }
      </Read>
      {adding ? <AddEmail item={adding} onClose={() => setAdding(null)} /> : null}
    </section>
  );
}

function ReviewCard({ item, onAddEmail }: { item: ReviewItem; onAddEmail: () => void }) {
  const setTab = useMainStore((s) => s.setGrowthTab);
  const act = useGrowthAction((r: { path: string; body: unknown }) => send("POST", r.path, r.body), REFRESH);
  const c = item.company;
  const dm = c.contacts.find((x) => x.isDecisionMaker);
  const look = reviewLook(item.category);
  // The card leaves the list once the refreshed queue arrives, before a callback given to mutate would
  // run (those are dropped on unmount): the confirmation follows the request's own promise.
  const run = (path: string, body: unknown, ok: string) =>
    act.mutateAsync({ path, body }).then(
      () => toast.success(ok),
      (e: unknown) => errorToast(e),
    );
  const resolve = (action: string, ok: string, resolution?: string) => run(`/review/${encodeURIComponent(item.id)}/resolve`, { action, resolution }, ok);
  return (
    <li className="flex flex-col gap-2 rounded-md border border-border p-3" aria-label={`Review ${c.name}`}>
      <div className="flex flex-wrap items-center gap-2">
        <button type="button" className="font-medium text-primary hover:underline" onClick={() => setTab(`company:${c.id}`)}>
          {c.name}
        </button>
        <ToneBadge tone={look.tone}>
          {look.mark} {words(item.category)}
        </ToneBadge>
        <span className="text-xs text-text-muted">
          {c.industry} · {[c.city, c.country].filter(Boolean).join(", ")} · {employeesText(c)} employees · {stageLabel(c.stage)}
        </span>
      </div>
      <p className="text-sm">{dm ? `Decision maker: ${dm.name} (${dm.email ?? "no email"})` : "Decision maker: none found"}</p>
      <div className="flex flex-wrap gap-2">
        <Button size="sm" onClick={onAddEmail} disabled={act.isPending}>
          Add email
        </Button>
        <Button
          size="sm"
          variant="secondary"
          disabled={act.isPending}
          onClick={() => run(`/companies/${encodeURIComponent(c.id)}/stage`, { toStage: "CONTACTED" }, "Marked contacted")}
        >
          Mark contacted
        </Button>
        <Button size="sm" variant="secondary" disabled={act.isPending} onClick={() => resolve("resolve", "Resolved", "resolved manually")}>
          Resolve
        </Button>
        <Button size="sm" variant="secondary" disabled={act.isPending} onClick={() => resolve("skip", "Skipped")}>
          Skip
        </Button>
        <Button size="sm" variant="secondary" disabled={act.isPending} onClick={() => resolve("disqualify", "Disqualified")}>
          Disqualify
        </Button>
      </div>
    </li>
  );
}

function AddEmail({ item, onClose }: { item: ReviewItem; onClose: () => void }) {
  const [email, setEmail] = useState("");
  const first = item.company.contacts[0];
  const add = useGrowthAction((e: string) => send("POST", `/review/${encodeURIComponent(item.id)}/add-email`, { email: e, contactId: first?.id }), REFRESH);
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={`Add email — ${item.company.name}`}>
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          add.mutate(email.trim(), {
            onSuccess: () => {
              toast.success("Email added");
              onClose();
            },
            onError: (er) => errorToast(er),
          });
        }}
      >
        <Input aria-label="Email" type="text" value={email} onChange={(e) => setEmail(e.target.value)} placeholder="name@company.com" autoFocus />
        <p className="text-xs text-text-muted">Will attach to: {first?.name ?? "a new contact"}</p>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!email.includes("@") || add.isPending}>
            Add email
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
