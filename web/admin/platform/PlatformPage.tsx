// The operators' view across every organisation: totals, the searchable list and one
// organisation's counts, members and invitations. Read-only, and only in the platform organisation.
import { useState, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import { ArrowLeft } from "lucide-react";
import { apiRequest } from "@/api/client";
import { friendlyAuthMessage } from "@/api/errors";
import { AccessDenied } from "@/shell/AccessDenied";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { Badge, Card } from "@/ui/misc";
import { TABLE_GAPS } from "@/ui/table";
import {
  invitationTotal,
  memberLines,
  memberMarks,
  membersShownLine,
  noMatchText,
  ownerLines,
  pendingText,
  platformDate,
  roleLabel,
  useSettledSearch,
  type PlatformMember,
} from "./rules";

interface Owner {
  name?: string | null;
  email?: string | null;
}
interface OrgRow {
  id: string;
  name: string;
  slug: string;
  owner?: Owner | null;
  memberCount: number;
  pendingInvitations: number;
  createdAt?: string | null;
}
interface OrgDetail {
  name: string;
  slug: string;
  createdAt?: string | null;
  owner?: Owner | null;
  counts: { members: number; invitations: Record<string, number>; roles: number; workspaces: number; clients: number; tickets: number; assets: number };
}
interface PlatformInvitation {
  id: string;
  email: string;
  roleName?: string | null;
  status: string;
  expiresAt?: string | null;
  createdAt?: string | null;
}

const P = "/platform";
const orgPath = (id: string) => `${P}/organisations/${encodeURIComponent(id)}`;
const failed = (e: unknown, text: string) => friendlyAuthMessage(e, text) || text;

export default function PlatformPage() {
  const ctx = useMemberContext();
  const allowed = !!ctx?.can("admin.system.settings") && !!ctx.member.isPlatformOrganisation;
  const [openId, setOpenId] = useState<string | null>(null);
  if (!allowed) return <AccessDenied />;
  return (
    <div className="flex h-full flex-col gap-4 overflow-auto p-6" data-testid="platform-page">
      {openId ? <Detail id={openId} onBack={() => setOpenId(null)} /> : <List onOpen={setOpenId} />}
    </div>
  );
}

function Figure({ label, value }: { label: string; value: ReactNode }) {
  return (
    <Card className="flex flex-col gap-1 p-4">
      <span className="text-sm text-text-muted">{label}</span>
      <span className="text-2xl font-semibold">{value}</span>
    </Card>
  );
}

function List({ onOpen }: { onOpen(id: string): void }) {
  const [text, setText] = useState("");
  const search = useSettledSearch(text);
  const overview = useQuery({
    queryKey: ["platform", "overview"],
    queryFn: () => apiRequest<{ organisations: number; members: number; pendingInvitations: number; recentOrganisations: number }>(`${P}/overview`),
  });
  const list = useQuery({
    queryKey: ["platform", "organisations", search],
    queryFn: () => {
      const q = new URLSearchParams({ take: "100" });
      if (search) q.set("search", search);
      return apiRequest<{ organisations: OrgRow[]; total: number }>(`${P}/organisations?${q}`);
    },
  });
  const figure = (v: number | undefined) =>
    overview.isPending ? <span className="inline-block h-7 w-10 animate-pulse rounded bg-surface-elevated" /> : (v ?? "—");
  return (
    <>
      <h1 className="text-2xl font-semibold">Platform Administration</h1>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <Figure label="Organisations" value={figure(overview.data?.organisations)} />
        <Figure label="Total Members" value={figure(overview.data?.members)} />
        <Figure label="Pending Invitations" value={figure(overview.data?.pendingInvitations)} />
        <Figure label="New Orgs (30d)" value={figure(overview.data?.recentOrganisations)} />
      </div>
      <Card className="flex flex-col gap-3 p-4">
        <div className="flex flex-wrap items-center justify-between gap-2">
          <h2 className="text-lg font-semibold">Registered Organisations{list.data ? ` (${list.data.total})` : ""}</h2>
          <Input className="w-64" placeholder="Search name or slug…" aria-label="Search name or slug…" value={text} onChange={(e) => setText(e.target.value)} />
        </div>
        {list.isPending ? (
          <p className="text-sm text-text-muted">Loading organisations…</p>
        ) : list.isError ? (
          <p className="text-sm text-red-600 dark:text-red-400">{failed(list.error, "Couldn't load organisations — please try again.")}</p>
        ) : !list.data.organisations.length ? (
          <div className="py-6 text-center">
            <p className="font-medium">No organisations found</p>
            <p className="text-sm text-text-muted">{noMatchText(search)}</p>
          </div>
        ) : (
          <table className={`w-full text-left text-sm ${TABLE_GAPS}`}>
            <thead className="text-text-muted">
              <tr>
                <th>Organisation</th>
                <th>Owner</th>
                <th>Members</th>
                <th>Invitations</th>
                <th>Registered</th>
              </tr>
            </thead>
            <tbody>
              {list.data.organisations.map((o) => {
                const owner = ownerLines(o.owner);
                return (
                  <tr
                    key={o.id}
                    className="cursor-pointer border-t border-border hover:bg-surface-elevated"
                    onClick={() => onOpen(o.id)}
                    data-testid="platform-org"
                  >
                    <td className="py-2">
                      <div className="font-medium">{o.name}</div>
                      <div className="text-xs text-text-muted">{o.slug}</div>
                    </td>
                    <td>
                      <div>{owner.main}</div>
                      {owner.below ? <div className="text-xs text-text-muted">{owner.below}</div> : null}
                    </td>
                    <td>{o.memberCount}</td>
                    <td>{pendingText(o.pendingInvitations)}</td>
                    <td>{platformDate(o.createdAt)}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
      </Card>
    </>
  );
}

function Detail({ id, onBack }: { id: string; onBack(): void }) {
  const [tab, setTab] = useState<"members" | "invitations">("members");
  const detail = useQuery({ queryKey: ["platform", "organisation", id], queryFn: () => apiRequest<OrgDetail>(orgPath(id)) });
  const back = (
    <Button variant="ghost" size="sm" onClick={onBack} className="self-start">
      <ArrowLeft size={14} /> Back to organisations
    </Button>
  );
  if (detail.isPending) return back;
  if (detail.isError)
    return (
      <>
        {back}
        <p className="text-sm text-red-600 dark:text-red-400">{failed(detail.error, "Couldn't load the organisation — please try again.")}</p>
      </>
    );
  const d = detail.data;
  const owner = ownerLines(d.owner);
  const c = d.counts;
  return (
    <>
      {back}
      <div>
        <h1 className="text-2xl font-semibold">{d.name}</h1>
        <p className="text-sm text-text-muted">
          {d.slug} · created {platformDate(d.createdAt)}
        </p>
      </div>
      <Card className="flex flex-col gap-1 p-4">
        <span className="text-sm text-text-muted">Owner</span>
        <span className="font-medium">{owner.main}</span>
        {owner.below ? <span className="text-sm text-text-muted">{owner.below}</span> : null}
      </Card>
      <div className="flex flex-wrap gap-2" data-testid="platform-counts">
        {[
          `${c.members} members`,
          `${invitationTotal(c.invitations)} invitations`,
          `${c.roles} roles`,
          `${c.workspaces} workspaces`,
          `${c.clients} clients`,
          `${c.tickets} tickets`,
          `${c.assets} assets`,
        ].map((t) => (
          <Badge key={t} variant="secondary">
            {t}
          </Badge>
        ))}
      </div>
      <div className="flex gap-2" role="tablist">
        {(["members", "invitations"] as const).map((t) => (
          <Button key={t} role="tab" aria-selected={tab === t} size="sm" variant={tab === t ? "default" : "ghost"} onClick={() => setTab(t)}>
            {t}
          </Button>
        ))}
      </div>
      {tab === "members" ? <Members id={id} /> : <Invitations id={id} />}
    </>
  );
}

function Members({ id }: { id: string }) {
  const q = useQuery({
    queryKey: ["platform", "organisation-members", id],
    queryFn: () => apiRequest<{ members: PlatformMember[]; total: number }>(`${orgPath(id)}/members?take=100&skip=0`),
  });
  if (q.isPending) return <p className="text-sm text-text-muted">Loading members…</p>;
  if (q.isError) return <p className="text-sm text-red-600 dark:text-red-400">Couldn't load members — please try again.</p>;
  if (!q.data.members.length) return <p className="text-sm text-text-muted">No members.</p>;
  const line = membersShownLine(q.data.members.length, q.data.total);
  return (
    <div className="flex flex-col gap-2">
      <table className={`w-full text-left text-sm ${TABLE_GAPS}`}>
        <tbody>
          {q.data.members.map((m) => {
            const lines = memberLines(m);
            return (
              <tr key={m.membershipId} className="border-t border-border" data-testid="platform-member">
                <td className="py-2">
                  <div className="font-medium">{lines.name}</div>
                  <div className="text-xs text-text-muted">{lines.second}</div>
                </td>
                <td>
                  <div className="flex flex-wrap gap-1">
                    <Badge>{roleLabel(m.role?.name)}</Badge>
                    {(m.extraRoles ?? []).map((r) => (
                      <Badge key={r.id}>{roleLabel(r.name)}</Badge>
                    ))}
                  </div>
                </td>
                <td>
                  <div className="flex flex-wrap gap-1">
                    {memberMarks(m).map((k) => (
                      <Badge key={k} variant={k === "Deactivated" ? "error" : "secondary"}>
                        {k}
                      </Badge>
                    ))}
                  </div>
                </td>
                <td>{platformDate(m.joinedAt)}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
      {line ? <p className="text-sm text-text-muted">{line}</p> : null}
    </div>
  );
}

const PILL: Record<string, string> = {
  accepted: "bg-emerald-500/15 text-emerald-600 dark:text-emerald-400",
  pending: "bg-amber-500/15 text-amber-600 dark:text-amber-400",
  revoked: "bg-red-500/15 text-red-600 dark:text-red-400",
  expired: "bg-slate-500/15 text-slate-600 dark:text-slate-300",
};

function Invitations({ id }: { id: string }) {
  const q = useQuery({
    queryKey: ["platform", "organisation-invitations", id],
    queryFn: () => apiRequest<{ invitations: PlatformInvitation[] }>(`${orgPath(id)}/invitations`),
  });
  if (q.isPending) return <p className="text-sm text-text-muted">Loading invitations…</p>;
  if (q.isError) return <p className="text-sm text-red-600 dark:text-red-400">Couldn't load invitations — please try again.</p>;
  if (!q.data.invitations.length) return <p className="text-sm text-text-muted">No invitations.</p>;
  return (
    <table className={`w-full text-left text-sm ${TABLE_GAPS}`}>
      <tbody>
        {q.data.invitations.map((i) => (
          <tr key={i.id} className="border-t border-border">
            <td className="py-2">{i.email}</td>
            <td>{roleLabel(i.roleName)}</td>
            <td>
              <span className={`rounded-full px-2 py-0.5 text-xs ${PILL[i.status] ?? "bg-surface-elevated text-text-muted"}`}>{i.status}</span>
            </td>
            <td>{platformDate(i.expiresAt)}</td>
            <td>{platformDate(i.createdAt)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
