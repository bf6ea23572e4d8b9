// The register of company property: filters, the pager, actions by right, the five dialogs and
// the asset's detail with its assignments, maintenance and audit trail.
import { useMemo, useState, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import { Plus } from "lucide-react";
import { getMembers } from "@/api/members";
import { orgKey, queryKeys } from "@/api/query";
import { displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Field, Input } from "@/ui/input";
import { Pager } from "@/ui/pager";
import { TABLE_GAPS } from "@/ui/table";
import { useAction } from "../hooks";
import { entriesLine, LIST_PAGE_SIZES, listPageButtons } from "../list-pages";
import { FormError } from "../ui";
import { assetsApi, filled, type AssetDetail } from "./api";
import {
  actionText,
  ASSET_CATEGORIES,
  ASSET_STATUSES,
  assetActions,
  assetBody,
  EMPTY_ASSET_FORM,
  filterAssets,
  formOf,
  initials,
  MAINTENANCE_TYPES,
  PERIODS,
  RETURN_CONDITIONS,
  rupees,
  shortId,
  showActions,
  statusChoices,
  type AssetAction,
  type AssetForm,
  type AssetRecord,
  type Period,
} from "./rules";

const SELECT = "h-9 rounded-md border border-border bg-background px-2 text-sm";
const dateText = (v: string | null | undefined) => (v ? new Date(v).toLocaleDateString(undefined, { day: "numeric", month: "short", year: "numeric" }) : "—");

type Open = { kind: AssetAction | "add" | "detail"; asset: AssetRecord | null } | null;

export default function AssetsPage() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const ctx = useMemberContext();
  const rights = {
    create: !!ctx?.can("admin.asset.create"),
    edit: !!ctx?.can("admin.asset.edit"),
    delete: !!ctx?.can("admin.asset.delete"),
    assign: !!ctx?.can("admin.asset.assign"),
  };
  const list = useQuery({ queryKey: ["assets", orgKey(org)], queryFn: () => assetsApi.list(org), enabled: !!org });
  const members = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org), enabled: !!org, staleTime: 60_000 });
  const people = useMemo(() => {
    const m = new Map<string, string>();
    for (const x of members.data ?? []) m.set(x.userId, displayName(x.user, x.user?.email ?? x.userId));
    return m;
  }, [members.data]);
  const [status, setStatus] = useState("");
  const [period, setPeriod] = useState<Period>("all");
  const [search, setSearch] = useState("");
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(10);
  const [open, setOpen] = useState<Open>(null);
  const remove = useAction((id: string) => assetsApi.remove(org, id), "Couldn't delete the asset.", ["assets"]);

  const all = list.data ?? [];
  const shown = useMemo(() => filterAssets(list.data ?? [], { status, period, search }, Date.now()), [list.data, status, period, search]);
  const last = Math.max(1, Math.ceil(shown.length / size));
  const current = Math.min(page, last);
  const rows = shown.slice((current - 1) * size, current * size);
  const withPage1 =
    <T,>(set: (v: T) => void) =>
    (v: T) => {
      set(v);
      setPage(1);
    };

  const act = (kind: AssetAction, a: AssetRecord) => (kind === "delete" ? void remove.run(a.id) : setOpen({ kind, asset: a }));
  const LABEL: Record<AssetAction, string> = {
    assign: "Assign to member",
    transfer: "Transfer to another member",
    return: "Return asset",
    maintenance: "Schedule maintenance",
    edit: "Edit",
    delete: "Delete",
  };

  return (
    <div className="flex h-full flex-col gap-4 overflow-auto p-6" data-testid="assets-page">
      <div className="flex items-center justify-between">
        <h1 className="text-2xl font-semibold">Assets</h1>
        {rights.create ? (
          <Button onClick={() => setOpen({ kind: "add", asset: null })}>
            <Plus size={14} /> Add New Asset
          </Button>
        ) : null}
      </div>
      <div className="flex flex-col gap-3 rounded-lg border border-border bg-surface p-4">
        <div className="flex flex-wrap items-center justify-between gap-2">
          <h2 className="text-lg font-semibold">Assets List</h2>
          <div className="flex flex-wrap items-center gap-2">
            <select aria-label="Status" className={SELECT} value={status} onChange={(e) => withPage1(setStatus)(e.target.value)}>
              <option value="">All statuses</option>
              {ASSET_STATUSES.map((s) => (
                <option key={s.id} value={s.id}>
                  {s.label}
                </option>
              ))}
            </select>
            <label className="flex items-center gap-1 text-sm">
              Sort By :
              <select aria-label="Sort By" className={SELECT} value={period} onChange={(e) => withPage1(setPeriod)(e.target.value as Period)}>
                {PERIODS.map((p) => (
                  <option key={p.id} value={p.id}>
                    {p.label}
                  </option>
                ))}
              </select>
            </label>
            {/* The field fills its box (Input is full width), so the box keeps it beside the filters. */}
            <div className="w-56 shrink-0">
              <Input placeholder="Search assets" aria-label="Search assets" value={search} onChange={(e) => withPage1(setSearch)(e.target.value)} />
            </div>
          </div>
        </div>
        {remove.error ? <FormError text={remove.error} /> : null}
        {list.isPending ? (
          <p className="text-sm text-text-muted">Loading assets…</p>
        ) : list.isError ? (
          <p className="text-sm text-red-600 dark:text-red-400">Couldn't load assets.</p>
        ) : !all.length ? (
          <div className="py-8 text-center">
            <p className="font-medium">No assets yet</p>
            <p className="text-sm text-text-muted">
              {rights.create
                ? "Add an asset to start tracking company hardware assigned to members."
                : "Assets will appear here once an administrator adds them."}
            </p>
          </div>
        ) : !shown.length ? (
          <p className="py-8 text-center text-sm text-text-muted">No assets match the selected filters.</p>
        ) : (
          <div className="overflow-x-auto">
            <table className={`w-full text-left text-sm ${TABLE_GAPS}`}>
              <thead className="text-text-muted">
                <tr>
                  <th className="w-6">
                    <input type="checkbox" aria-label="Select all" />
                  </th>
                  <th>Asset</th>
                  <th>Category</th>
                  <th>Serial No</th>
                  <th>Purchase Date</th>
                  <th>Assigned To</th>
                  <th>Status</th>
                  {showActions(rights) ? <th>Actions</th> : null}
                </tr>
              </thead>
              <tbody>
                {rows.map((a) => {
                  const holder = a.currentAssignment?.assigneeUserId;
                  const holderName = holder ? (people.get(holder) ?? holder) : null;
                  return (
                    <tr key={a.id} className="border-t border-border" data-testid="asset-row">
                      <td className="py-2">
                        <input type="checkbox" aria-label={`Select ${a.name}`} />
                      </td>
                      <td>
                        <button type="button" className="font-medium text-primary hover:underline" onClick={() => setOpen({ kind: "detail", asset: a })}>
                          {a.name}
                        </button>
                        {a.assetTag ? <div className="text-xs text-text-muted">{a.assetTag}</div> : null}
                      </td>
                      <td className="capitalize">{a.category ?? "—"}</td>
                      <td>{a.serialNumber ?? "—"}</td>
                      <td>{dateText(a.purchaseDate)}</td>
                      <td>
                        {holderName ? (
                          <span className="flex items-center gap-2">
                            <span className="flex h-6 w-6 items-center justify-center rounded-full bg-surface-elevated text-[10px] font-semibold">
                              {initials(holderName)}
                            </span>
                            {holderName}
                          </span>
                        ) : (
                          <span className="text-text-muted">Unassigned</span>
                        )}
                      </td>
                      <td>
                        <span className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs" data-testid="asset-status">
                          {a.status}
                        </span>
                      </td>
                      {showActions(rights) ? (
                        <td>
                          <div className="flex flex-wrap gap-1">
                            {assetActions(a, rights).map((k) => (
                              <Button key={k} size="sm" variant="ghost" onClick={() => act(k, a)}>
                                {LABEL[k]}
                              </Button>
                            ))}
                          </div>
                        </td>
                      ) : null}
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </div>
        )}
        {shown.length ? (
          <Pager
            page={current}
            size={size}
            sizes={LIST_PAGE_SIZES}
            total={shown.length}
            countText={entriesLine(current, size, shown.length)}
            buttons={listPageButtons(shown.length, size)}
            sizeLabel={(s) => `Row Per Page ${s} Entries`}
            onPage={setPage}
            onSize={withPage1(setSize)}
          />
        ) : null}
      </div>
      {open?.kind === "add" || open?.kind === "edit" ? <AssetFormDialog org={org} asset={open.asset} onClose={() => setOpen(null)} /> : null}
      {open?.kind === "assign" || open?.kind === "transfer" ? (
        <HandOverDialog org={org} asset={open.asset!} kind={open.kind} people={people} onClose={() => setOpen(null)} />
      ) : null}
      {open?.kind === "return" ? <ReturnDialog org={org} asset={open.asset!} onClose={() => setOpen(null)} /> : null}
      {open?.kind === "maintenance" ? <MaintenanceDialog org={org} asset={open.asset!} onClose={() => setOpen(null)} /> : null}
      {open?.kind === "detail" ? <AssetDetailDialog org={org} id={open.asset!.id} people={people} onClose={() => setOpen(null)} /> : null}
    </div>
  );
}

function Choice({
  label,
  value,
  onChange,
  children,
  disabled,
}: {
  label: string;
  value: string;
  onChange(v: string): void;
  children: ReactNode;
  disabled?: boolean;
}) {
  return (
    <label className="flex flex-col gap-1 text-sm font-medium">
      {label}
      <select aria-label={label} className={SELECT} value={value} disabled={disabled} onChange={(e) => onChange(e.target.value)}>
        {children}
      </select>
    </label>
  );
}

function Notes({ value, onChange, label = "Notes" }: { value: string; onChange(v: string): void; label?: string }) {
  return (
    <label className="flex flex-col gap-1 text-sm font-medium">
      {label}
      <textarea
        aria-label={label}
        className="min-h-16 rounded-md border border-border bg-background p-2 text-sm"
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
    </label>
  );
}

function Actions({ busy, label, onCancel, disabled }: { busy: boolean; label: string; onCancel(): void; disabled?: boolean }) {
  return (
    <div className="flex justify-end gap-2">
      <Button type="button" variant="ghost" onClick={onCancel}>
        Cancel
      </Button>
      <Button type="submit" disabled={busy || disabled}>
        {label}
      </Button>
    </div>
  );
}

function AssetFormDialog({ org, asset, onClose }: { org: string; asset: AssetRecord | null; onClose(): void }) {
  const [form, setForm] = useState<AssetForm>(asset ? formOf(asset) : EMPTY_ASSET_FORM);
  const [invalid, setInvalid] = useState<string | null>(null);
  const save = useAction(
    (body: Record<string, unknown>) => (asset ? assetsApi.edit(org, asset.id, body) : assetsApi.add(org, body)),
    "Couldn't save the asset.",
    ["assets"],
  );
  const set = (k: keyof AssetForm) => (v: string) => setForm((f) => ({ ...f, [k]: v }));
  const choices = statusChoices(asset);
  const text = (k: keyof AssetForm, label: string, type = "text") => (
    <Field label={label} type={type} value={form[k]} onChange={(e) => set(k)(e.target.value)} />
  );
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title={asset ? "Edit asset" : "Add new asset"}
      description={asset ? "Update the asset's details." : "Register a company asset so it can be assigned to a member."}
    >
      <form
        className="flex max-h-[70vh] flex-col gap-3 overflow-auto"
        onSubmit={async (e) => {
          e.preventDefault();
          const body = assetBody(form, asset);
          if (typeof body === "string") return setInvalid(body);
          setInvalid(null);
          if (await save.run(body)) onClose();
        }}
      >
        {text("name", "Asset name")}
        <Choice label="Category" value={form.category.toLowerCase()} onChange={set("category")}>
          <option value="">Select category</option>
          {ASSET_CATEGORIES.map((c) => (
            <option key={c} value={c.toLowerCase()}>
              {c}
            </option>
          ))}
        </Choice>
        <div className="grid grid-cols-2 gap-3">
          {text("assetTag", "Asset ID / tag")}
          {text("serialNumber", "Serial number")}
          {text("purchaseDate", "Purchase date", "date")}
          <Field label="Purchase cost" type="number" min={0} step={0.01} value={form.purchaseCost} onChange={(e) => set("purchaseCost")(e.target.value)} />
          {text("warrantyEnd", "Warranty ends", "date")}
          {text("vendor", "Vendor")}
        </div>
        <Choice label="Status" value={form.status} onChange={set("status")} disabled={choices.locked}>
          {!asset ? <option value="">Select status</option> : null}
          {choices.options.map((s) => (
            <option key={s.id} value={s.id}>
              {s.label}
            </option>
          ))}
        </Choice>
        <Notes value={form.notes} onChange={set("notes")} />
        <FormError text={invalid ?? save.error} />
        <Actions busy={save.busy} label={asset ? "Save changes" : "Add asset"} onCancel={onClose} />
      </form>
    </Dialog>
  );
}

function HandOverDialog({
  org,
  asset,
  kind,
  people,
  onClose,
}: {
  org: string;
  asset: AssetRecord;
  kind: "assign" | "transfer";
  people: Map<string, string>;
  onClose(): void;
}) {
  const [userId, setUserId] = useState("");
  const [due, setDue] = useState("");
  const [notes, setNotes] = useState("");
  const [condition, setCondition] = useState("good");
  const assign = kind === "assign";
  const save = useAction(
    () =>
      assign
        ? assetsApi.assign(org, asset.id, filled({ userId, notes: notes.trim(), expectedReturnDate: due }))
        : assetsApi.transfer(org, asset.id, filled({ userId, condition, expectedReturnDate: due })),
    assign ? "Couldn't assign the asset." : "Couldn't transfer the asset.",
    ["assets"],
  );
  const holder = asset.currentAssignment?.assigneeUserId;
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title={assign ? "Assign asset" : "Transfer asset"}
      description={assign ? `Assign ${asset.name} to an organisation member.` : `Hand ${asset.name} from the current holder to another member.`}
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={async (e) => {
          e.preventDefault();
          if (await save.run()) onClose();
        }}
      >
        <Choice label={assign ? "Member" : "New assignee"} value={userId} onChange={setUserId}>
          <option value="">Select a member</option>
          {[...people]
            .filter(([id]) => id !== holder)
            .map(([id, name]) => (
              <option key={id} value={id}>
                {name}
              </option>
            ))}
        </Choice>
        {!assign ? (
          <Choice label="Condition at handover" value={condition} onChange={setCondition}>
            {RETURN_CONDITIONS.map((c) => (
              <option key={c.id} value={c.id}>
                {c.label}
              </option>
            ))}
          </Choice>
        ) : null}
        <Field label="Expected return (optional)" type="date" value={due} onChange={(e) => setDue(e.target.value)} />
        {assign ? <Notes value={notes} onChange={setNotes} /> : null}
        <FormError text={save.error} />
        <Actions busy={save.busy} label={assign ? "Assign" : "Transfer"} onCancel={onClose} disabled={!userId} />
      </form>
    </Dialog>
  );
}

function ReturnDialog({ org, asset, onClose }: { org: string; asset: AssetRecord; onClose(): void }) {
  const [condition, setCondition] = useState("good");
  const [notes, setNotes] = useState("");
  const save = useAction(() => assetsApi.giveBack(org, asset.id, filled({ condition, notes: notes.trim() })), "Couldn't return the asset.", ["assets"]);
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="Return asset"
      description={`Check in ${asset.name} — damaged items go to maintenance, lost items are retired.`}
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={async (e) => {
          e.preventDefault();
          if (await save.run()) onClose();
        }}
      >
        <Choice label="Condition" value={condition} onChange={setCondition}>
          {RETURN_CONDITIONS.map((c) => (
            <option key={c.id} value={c.id}>
              {c.label}
            </option>
          ))}
        </Choice>
        <Notes value={notes} onChange={setNotes} />
        <FormError text={save.error} />
        <Actions busy={save.busy} label="Return" onCancel={onClose} />
      </form>
    </Dialog>
  );
}

function MaintenanceDialog({ org, asset, onClose }: { org: string; asset: AssetRecord; onClose(): void }) {
  const [type, setType] = useState("service");
  const [when, setWhen] = useState("");
  const [description, setDescription] = useState("");
  const [cost, setCost] = useState("");
  const save = useAction(
    () => assetsApi.maintain(org, asset.id, filled({ type, scheduledAt: when, description: description.trim(), cost: cost.trim() ? Number(cost) : undefined })),
    "Couldn't schedule maintenance.",
    ["assets"],
  );
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Schedule maintenance" description={`Book ${asset.name} for repair, service, or inspection.`}>
      <form
        className="flex flex-col gap-3"
        onSubmit={async (e) => {
          e.preventDefault();
          if (await save.run()) onClose();
        }}
      >
        <Choice label="Type" value={type} onChange={setType}>
          {MAINTENANCE_TYPES.map((c) => (
            <option key={c.id} value={c.id}>
              {c.label}
            </option>
          ))}
        </Choice>
        <Field label="Scheduled for" type="date" value={when} onChange={(e) => setWhen(e.target.value)} />
        <Notes label="Description" value={description} onChange={setDescription} />
        <Field label="Estimated cost (optional)" type="number" min={0} step={0.01} value={cost} onChange={(e) => setCost(e.target.value)} />
        <FormError text={save.error} />
        <Actions busy={save.busy} label="Schedule" onCancel={onClose} />
      </form>
    </Dialog>
  );
}

function AssetDetailDialog({ org, id, people, onClose }: { org: string; id: string; people: Map<string, string>; onClose(): void }) {
  const q = useQuery({ queryKey: ["assets", orgKey(org), "one", id], queryFn: () => assetsApi.get(org, id) });
  const complete = useAction((mid: string) => assetsApi.complete(org, mid), "Couldn't complete maintenance.", ["assets"]);
  const a: AssetDetail | undefined = q.data;
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={a?.name ?? "Asset"} className="w-[min(92vw,40rem)]">
      {!a ? (
        <p className="text-sm text-text-muted">{q.isError ? "Couldn't load the asset." : "Loading…"}</p>
      ) : (
        <div className="flex max-h-[70vh] flex-col gap-4 overflow-auto text-sm" data-testid="asset-detail">
          <p className="flex flex-wrap items-center gap-1 text-text-muted">
            <span className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs text-text">{a.status}</span>
            {a.assetTag ?? ""}
            {a.serialNumber ? ` · SN ${a.serialNumber}` : ""}
            {a.warrantyEnd ? ` · warranty to ${dateText(a.warrantyEnd)}` : ""}
          </p>
          <section>
            <h3 className="mb-1 font-semibold">Assignments</h3>
            <ul className="flex flex-col gap-1" data-testid="asset-assignments">
              {(a.assignments ?? []).map((x) => (
                <li key={x.id} title={people.get(x.assigneeUserId)}>
                  {shortId(x.assigneeUserId)} {dateText(x.assignedAt)}
                  {x.returnedAt ? ` → ${dateText(x.returnedAt)}${x.returnCondition ? ` (${x.returnCondition})` : ""}` : " · active"}
                  {!x.returnedAt && x.expectedReturnDate ? ` · due ${dateText(x.expectedReturnDate)}` : ""}
                </li>
              ))}
            </ul>
          </section>
          <section>
            <h3 className="mb-1 font-semibold">Maintenance</h3>
            {(a.maintenance ?? []).length ? (
              <ul className="flex flex-col gap-1" data-testid="asset-maintenance">
                {a.maintenance!.map((m) => (
                  <li key={m.id} className="flex flex-wrap items-center gap-2">
                    <span>
                      {m.type}
                      {m.description ? ` — ${m.description}` : ""}
                    </span>
                    {m.cost !== null && m.cost !== undefined ? <span>{rupees(m.cost)}</span> : null}
                    {m.status === "scheduled" ? (
                      <>
                        <span className="text-text-muted">due {dateText(m.scheduledAt)}</span>
                        <Button size="sm" variant="secondary" disabled={complete.busy} onClick={() => void complete.run(m.id)}>
                          Complete
                        </Button>
                      </>
                    ) : (
                      <span className="text-text-muted">{m.status}</span>
                    )}
                  </li>
                ))}
              </ul>
            ) : (
              <p className="text-text-muted">No maintenance records.</p>
            )}
            <FormError text={complete.error} />
          </section>
          <section>
            <h3 className="mb-1 font-semibold">Audit trail</h3>
            <ul className="flex flex-col gap-1" data-testid="asset-events">
              {(a.events ?? []).map((ev) => (
                <li key={ev.id}>
                  • {dateText(ev.createdAt)} — {actionText(ev.action)}
                  {ev.note ? `: ${ev.note}` : ""}
                </li>
              ))}
            </ul>
          </section>
        </div>
      )}
    </Dialog>
  );
}
