// People: every contact, with search, decision-maker and has-e-mail filters and paging.
import { useState } from "react";
import { useMainStore } from "@/store/main";
import { Input } from "@/ui/input";
import { EmptyState } from "@/ui/misc";
import { TABLE_GAPS } from "@/ui/table";
import { useContacts } from "./api";
import { GrowthLink, Pager, ToneBadge, Read } from "./common";
import { emailStatusLook } from "./vocab";

export function PeopleView() {
  const [q, setQ] = useState("");
  const [decisionMaker, setDm] = useState(false);
  const [hasEmail, setHasEmail] = useState(false);
  const [page, setPage] = useState(1);
  const setTab = useMainStore((s) => s.setGrowthTab);
  const list = useContacts({ q, decisionMaker: decisionMaker ? "true" : "", hasEmail: hasEmail ? "true" : "", page });
  const rows = list.data?.items ?? [];
  return (
    <section className="flex flex-col gap-4 p-6">
      <h1 className="text-xl font-semibold">People</h1>
      <div className="flex flex-wrap items-center gap-3 text-sm">
        <Input
          aria-label="Search people"
          placeholder="Search people"
          className="w-64"
          value={q}
          onChange={(e) => {
            setQ(e.target.value);
            setPage(1);
          }}
        />
        <label className="flex items-center gap-1.5">
          <input
            type="checkbox"
            checked={decisionMaker}
            onChange={(e) => {
              setDm(e.target.checked);
              setPage(1);
            }}
          />
          Decision makers
        </label>
        <label className="flex items-center gap-1.5">
          <input
            type="checkbox"
            checked={hasEmail}
            onChange={(e) => {
              setHasEmail(e.target.checked);
              setPage(1);
            }}
          />
          Has email
        </label>
      </div>
      <Read query={list} rows={6}>
        {(data) =>
          rows.length === 0 ? (
            <EmptyState title="No contacts match" />
          ) : (
            <>
              <table className={`w-full text-left text-sm ${TABLE_GAPS}`} aria-label="People">
                <thead className="text-xs text-text-muted">
                  <tr>
                    <th>Name</th>
                    <th>Title</th>
                    <th>Company</th>
                    <th>Email</th>
                    <th>Status</th>
                  </tr>
                </thead>
                <tbody>
                  {rows.map((p) => {
                    const st = emailStatusLook(p.emailStatus);
                    return (
                      <tr key={p.id} className="border-t border-border">
                        <td className="py-2">
                          {p.name} {p.isDecisionMaker ? <ToneBadge tone="blue">DM</ToneBadge> : null}
                        </td>
                        <td>{p.title ?? "—"}</td>
                        <td>
                          {p.company ? (
                            <button type="button" className="text-primary hover:underline" onClick={() => setTab(`company:${p.company!.id}`)}>
                              {p.company.name}
                            </button>
                          ) : (
                            "—"
                          )}
                        </td>
                        <td>{p.email ? <GrowthLink href={`mailto:${p.email}`}>{p.email}</GrowthLink> : "—"}</td>
                        <td>{p.email ? <ToneBadge tone={st.tone}>{st.label}</ToneBadge> : null}</td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
              <div className="flex justify-end">
                <Pager page={page} totalPages={data.totalPages} onPage={setPage} busy={list.isPlaceholderData} />
              </div>
            </>
          )
        }
      </Read>
    </section>
  );
}
