// Storage management: the organisation's use against its limit for everyone; the breakdowns by
// type, member, size, age, trash and drive for holders of the storage admin right.
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { friendlyAuthMessage } from "@/api/errors";
import { useHasPermission } from "@/shell/member-context";
import { Dialog } from "@/ui/dialog";
import { officeSize } from "../rules";
import { groupsBySize, storageTone, trashSentence, usedPercent } from "./storage-rules";
import { formatDate } from "@/ui/dates";

export const STORAGE_ADMIN = "collaboration.storage.admin";

interface Usage {
  organisation: { usedBytes: number; limitBytes: number; memberCount?: number };
  user: { usedBytes: number; limitBytes: number };
}
interface StoredFileRow {
  id: string;
  name: string;
  size: number;
  mimeType?: string;
  createdAt?: string;
}
export interface StorageBreakdown {
  totalFiles: number;
  byMimeType: Array<{ mimeType: string; bytes: number; files: number }>;
  byMember: Array<{ userId: string; name: string; bytes: number; files: number }>;
  largestFiles: StoredFileRow[];
  recentUploads: StoredFileRow[];
  trash: { bytes: number; items: number };
  byDrive: Array<{ driveId: string | null; name: string; bytes: number; files: number }>;
}

const TONE = { red: "#ef4444", amber: "#f59e0b", normal: "#6366f1" };

export function StorageDialog({ onClose }: { onClose(): void }) {
  const admin = useHasPermission(STORAGE_ADMIN);
  const usage = useQuery({ queryKey: ["office", "usage"], queryFn: () => apiRequest<Usage>("/files/usage"), meta: { suppressErrorToast: true } });
  const detail = useQuery({
    queryKey: ["drive", "admin-storage"],
    queryFn: () => apiRequest<StorageBreakdown>("/drive/admin/storage"),
    enabled: admin,
    meta: { suppressErrorToast: true },
  });
  const o = usage.data?.organisation;
  const u = usage.data?.user;
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()} title="Storage management" className="max-w-3xl">
      <div data-testid="storage-dialog" className="flex max-h-[70vh] flex-col gap-4 overflow-y-auto text-sm">
        {usage.isLoading ? <p className="text-text-muted">Loading…</p> : null}
        {usage.isError ? (
          <p role="alert" className="text-red-600">
            {friendlyAuthMessage(usage.error, "Couldn't load storage usage.")}
          </p>
        ) : null}
        {o && u ? (
          <section className="flex items-center gap-4">
            <UsageRing percent={usedPercent(o.usedBytes, o.limitBytes)} />
            <div className="flex flex-col gap-1">
              <p className="text-base font-semibold" data-testid="storage-used">
                {officeSize(o.usedBytes)} used of {officeSize(o.limitBytes)}
              </p>
              <dl className="grid grid-cols-3 gap-x-4 text-xs text-text-muted">
                <dt>Files</dt>
                <dt>Members</dt>
                <dt>Available</dt>
                <dd data-testid="storage-files">{detail.data ? detail.data.totalFiles : "—"}</dd>
                <dd data-testid="storage-members">{o.memberCount ?? "—"}</dd>
                <dd data-testid="storage-available">{officeSize(Math.max(0, o.limitBytes - o.usedBytes))}</dd>
              </dl>
              <p data-testid="storage-mine">
                Your files: {officeSize(u.usedBytes)} of {officeSize(u.limitBytes)}
              </p>
            </div>
          </section>
        ) : null}
        {!admin ? (
          <p className="rounded-md bg-surface-elevated p-3 text-text-secondary">
            Detailed breakdowns require the storage admin permission. Ask an organisation admin for access.
          </p>
        ) : detail.isError ? (
          <p role="alert" className="text-red-600">
            {friendlyAuthMessage(detail.error, "Couldn't load the storage breakdown.")}
          </p>
        ) : detail.data ? (
          <Breakdown d={detail.data} />
        ) : (
          <p className="text-text-muted">Loading…</p>
        )}
      </div>
    </Dialog>
  );
}

function UsageRing({ percent }: { percent: number }) {
  const r = 40;
  const c = 2 * Math.PI * r;
  const shown = Math.min(100, Math.max(0, percent));
  const tone = storageTone(percent);
  return (
    <svg viewBox="0 0 100 100" width={100} height={100} role="img" aria-label={`${percent.toFixed(1)}% used`} data-testid="storage-ring" data-tone={tone}>
      <circle cx={50} cy={50} r={r} fill="none" stroke="currentColor" strokeOpacity={0.1} strokeWidth={10} />
      <circle
        cx={50}
        cy={50}
        r={r}
        fill="none"
        stroke={TONE[tone]}
        strokeWidth={10}
        strokeDasharray={`${(shown / 100) * c} ${c}`}
        transform="rotate(-90 50 50)"
      />
      <text x={50} y={55} textAnchor="middle" className="fill-current text-sm font-semibold">
        {percent.toFixed(1)}%
      </text>
    </svg>
  );
}

function Rows({ title, testId, rows }: { title: string; testId: string; rows: Array<[string, string, string?]> }) {
  return (
    <section data-testid={testId}>
      <h3 className="mb-1 font-semibold">{title}</h3>
      {rows.length ? (
        <ul className="divide-y divide-border">
          {rows.map(([label, size, note], i) => (
            <li key={i} className="flex justify-between gap-2 py-1">
              <span className="truncate">{label}</span>
              <span className="shrink-0 text-text-muted">
                {note ? `${note} · ` : ""}
                {size}
              </span>
            </li>
          ))}
        </ul>
      ) : (
        <p className="text-text-muted">Nothing stored yet.</p>
      )}
    </section>
  );
}

function Breakdown({ d }: { d: StorageBreakdown }) {
  const files = (n: number) => `${n} file${n === 1 ? "" : "s"}`;
  return (
    <div className="grid gap-4 md:grid-cols-2">
      <Rows
        title="Storage by file type"
        testId="storage-by-type"
        rows={groupsBySize(d.byMimeType).map((g) => [g.group, officeSize(g.bytes), files(g.files)])}
      />
      <Rows
        title="Storage by member"
        testId="storage-by-member"
        rows={[...d.byMember]
          .sort((a, b) => b.bytes - a.bytes)
          .slice(0, 8)
          .map((m) => [m.name, officeSize(m.bytes), files(m.files)])}
      />
      <Rows
        title="Largest files"
        testId="storage-largest"
        rows={[...d.largestFiles]
          .sort((a, b) => b.size - a.size)
          .slice(0, 6)
          .map((f) => [f.name, officeSize(f.size)])}
      />
      <Rows
        title="Recent uploads"
        testId="storage-recent"
        rows={[...d.recentUploads]
          .sort((a, b) => (b.createdAt ?? "").localeCompare(a.createdAt ?? ""))
          .slice(0, 6)
          .map((f) => [f.name, officeSize(f.size), f.createdAt ? formatDate(f.createdAt) : undefined])}
      />
      <section data-testid="storage-trash">
        <h3 className="mb-1 font-semibold">Trash storage</h3>
        <p className="text-text-muted">{trashSentence(d.trash.bytes, d.trash.items)}</p>
      </section>
      <Rows title="By drive" testId="storage-by-drive" rows={d.byDrive.map((x) => [x.driveId ? x.name : "Personal", officeSize(x.bytes), files(x.files)])} />
    </div>
  );
}
