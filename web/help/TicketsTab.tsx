// Support tickets: the form that raises one (attachments uploaded first, in parallel) and the
// member's own tickets with their attachments.
import { useRef, useState } from "react";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { Paperclip, X } from "lucide-react";
import { getMe } from "@/api/auth";
import { queryKeys } from "@/api/query";
import { uploadFile } from "@/desktop/upload";
import { downloadStoredFile } from "@/desktop/save-file";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { createTicket, getRoles, getTickets, helpKeys, type NewTicket, type Ticket } from "./api";
import { addAttachments, assignableRoles, formatSize, roleText } from "./rules";
import { formatDate } from "@/ui/dates";

const CATEGORIES = ["Account", "Billing", "Technical issue", "Feature request", "Other"];
const PRIORITIES: Array<[string, string]> = [
  ["low", "Low"],
  ["medium", "Medium"],
  ["high", "High"],
  ["urgent", "Urgent"],
];
const EMPTY = { subject: "", category: CATEGORIES[0]!, priority: "medium", roleId: "", description: "" };
const field = "h-9 w-full rounded-md border border-border bg-background px-3 text-sm";

function Label({ text, children }: { text: string; children: React.ReactNode }) {
  return (
    <label className="flex flex-col gap-1 text-sm font-medium">
      {text}
      {children}
    </label>
  );
}

function TicketForm({ orgId }: { orgId: string }) {
  const qc = useQueryClient();
  const roles = useQuery({ queryKey: helpKeys.roles(orgId), queryFn: () => getRoles(orgId), meta: { suppressErrorToast: true } });
  const [form, setForm] = useState(EMPTY);
  const [files, setFiles] = useState<File[]>([]);
  const picker = useRef<HTMLInputElement>(null);
  const set = (p: Partial<typeof EMPTY>) => setForm((f) => ({ ...f, ...p }));
  const submit = useMutation({
    mutationFn: async () => {
      const stored = await Promise.all(files.map((f) => uploadFile(f)));
      const body: NewTicket = {
        subject: form.subject.trim(),
        description: form.description.trim(),
        category: form.category,
        priority: form.priority,
        assigneeRoleId: form.roleId,
        attachments: stored.map((r) => ({ fileId: r.id, name: r.originalName, size: r.size, mimeType: r.mimeType })),
      };
      return createTicket(orgId, body);
    },
    meta: { suppressErrorToast: true },
    onSuccess: () => {
      toast.success("Ticket submitted.");
      setForm(EMPTY);
      setFiles([]);
      void qc.invalidateQueries({ queryKey: helpKeys.tickets(orgId) });
    },
    onError: (e) => errorToast(e, "Failed to submit ticket"),
  });
  const ready = !!form.subject.trim() && !!form.roleId && !!form.description.trim() && !submit.isPending;
  const choices = assignableRoles(roles.data ?? []);
  return (
    <form
      aria-label="Raise a ticket"
      className="space-y-3 rounded-lg border border-border bg-surface p-4"
      onSubmit={(e) => {
        e.preventDefault();
        if (ready) submit.mutate();
      }}
    >
      <div>
        <h2 className="text-sm font-semibold">Raise a ticket</h2>
        <p className="text-xs text-text-muted">Submit an internal support ticket and choose which role it should be assigned to.</p>
      </div>
      <Label text="Subject">
        <Input placeholder="Brief summary of the issue" value={form.subject} onChange={(e) => set({ subject: e.target.value })} />
      </Label>
      <div className="grid gap-3 md:grid-cols-3">
        <Label text="Category">
          <select className={field} value={form.category} onChange={(e) => set({ category: e.target.value })}>
            {CATEGORIES.map((c) => (
              <option key={c}>{c}</option>
            ))}
          </select>
        </Label>
        <Label text="Priority">
          <select className={field} value={form.priority} onChange={(e) => set({ priority: e.target.value })}>
            {PRIORITIES.map(([id, label]) => (
              <option key={id} value={id}>
                {label}
              </option>
            ))}
          </select>
        </Label>
        <Label text="Assign to role">
          <select className={field} required value={form.roleId} disabled={roles.isPending} onChange={(e) => set({ roleId: e.target.value })}>
            <option value="">{roles.isPending ? "Loading roles…" : "Select a role"}</option>
            {choices.map((r) => (
              <option key={r.id} value={r.id}>
                {roleText(r)}
              </option>
            ))}
          </select>
        </Label>
      </div>
      {roles.isError ? <p className="text-xs text-red-500">{"Failed to load roles: " + (roles.error as Error).message}</p> : null}
      <Label text="Description">
        <textarea
          className="min-h-24 rounded-md border border-border bg-background p-2 text-sm font-normal"
          placeholder="Describe the issue in detail..."
          value={form.description}
          onChange={(e) => set({ description: e.target.value })}
        />
      </Label>
      <div className="space-y-1.5">
        <p className="text-sm font-medium">Attachments</p>
        <input
          ref={picker}
          type="file"
          multiple
          hidden
          data-testid="ticket-files"
          onChange={(e) => {
            const picked = [...(e.target.files ?? [])];
            setFiles((f) => addAttachments(f, picked));
            e.target.value = "";
          }}
        />
        <Button variant="secondary" size="sm" onClick={() => picker.current?.click()}>
          <Paperclip size={14} /> Attach images, videos, or documents
        </Button>
        {files.length ? (
          <ul className="space-y-1" data-testid="ticket-attachments">
            {files.map((f) => (
              <li key={f.name + "|" + f.size} className="flex items-center gap-2 text-sm">
                <span className="truncate">{f.name}</span>
                <span className="text-xs text-text-muted">{formatSize(f.size)}</span>
                <button
                  type="button"
                  aria-label={"Remove " + f.name}
                  className="text-text-muted hover:text-text"
                  onClick={() => setFiles((l) => l.filter((x) => x !== f))}
                >
                  <X size={14} />
                </button>
              </li>
            ))}
          </ul>
        ) : null}
      </div>
      <Button type="submit" disabled={!ready}>
        {submit.isPending ? "Submitting…" : "Submit ticket"}
      </Button>
    </form>
  );
}

function MyTickets({ orgId }: { orgId: string }) {
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  const tickets = useQuery({ queryKey: helpKeys.tickets(orgId), queryFn: () => getTickets(orgId), staleTime: 30_000 });
  const mine = (tickets.data ?? []).filter((t: Ticket) => me.data && t.requesterId === me.data.id);
  return (
    <section aria-label="My tickets" className="space-y-2">
      <h2 className="text-sm font-semibold">My tickets</h2>
      {!mine.length ? (
        <div className="rounded-lg border border-dashed border-border p-6 text-center">
          <p className="text-sm font-medium">No tickets yet</p>
          <p className="text-xs text-text-muted">Tickets you raise will appear here, along with their status.</p>
        </div>
      ) : (
        <ul className="space-y-2">
          {mine.map((t) => (
            <li key={t.id} data-testid="ticket" className="rounded-lg border border-border bg-surface p-3">
              <div className="flex items-start justify-between gap-2">
                <p className="text-sm font-semibold">{t.subject}</p>
                <div className="flex shrink-0 gap-1 text-[11px]">
                  <span className="rounded-full bg-surface-elevated px-2 py-0.5">{t.status}</span>
                  <span className="rounded-full bg-surface-elevated px-2 py-0.5">{t.priority}</span>
                </div>
              </div>
              {t.description ? <p className="mt-1 whitespace-pre-line text-sm text-text-secondary">{t.description}</p> : null}
              <p className="mt-1 text-xs text-text-muted">{`Assigned to ${roleText(t.assigneeRole) || "—"} · ${formatDate(t.createdAt)}`}</p>
              {t.attachments?.length ? (
                <div className="mt-2 flex flex-wrap gap-1.5">
                  {t.attachments.map((a) => (
                    <Button
                      key={a.fileId}
                      variant="secondary"
                      size="sm"
                      onClick={() => void downloadStoredFile(a.fileId, a.name, "Couldn't download attachment")}
                    >
                      <Paperclip size={12} /> {a.name}
                    </Button>
                  ))}
                </div>
              ) : null}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

export function TicketsTab() {
  const orgId = useMainStore((s) => s.organisationId);
  if (!orgId) return null;
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <TicketForm orgId={orgId} />
      <MyTickets orgId={orgId} />
    </div>
  );
}
