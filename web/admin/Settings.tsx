// Settings: the organisation's general facts, the company profile with its logo, a link to the
// member's own settings, and deleting the organisation (the owner only).
import { useRef, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { getMe } from "@/api/auth";
import { queryKeys } from "@/api/query";
import { applyOrganisationTimeZone, supportedTimeZones } from "@/api/timezone";
import { uploadFile } from "@/desktop/upload";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { useMemberContext } from "@/shell/member-context";
import { openDialog } from "@/shell/dialog-registry";
import { fetchFileBlob } from "@/files/api";
import { useBlobUrl } from "@/files/object-url";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { Field } from "@/ui/input";
import { adminApi, type AdminOrganisation } from "./api";
import { useAction } from "./hooks";
import { DELETED_DIALOG } from "./DeletedDialog";
import { useCurrentOrganisation } from "./Organisation";
import { blanks, canDeleteOrganisation, isPngOrJpeg, orNull } from "./rules";
import { AdminCard, FormError, LinkCard } from "./ui";

export function SettingsSection() {
  const current = useCurrentOrganisation();
  const allowed = useMemberContext()?.can("admin.organization.settings") ?? false;
  const go = useMainStore((s) => s.setActiveView);
  return (
    <>
      <AdminCard
        title="General"
        description="The name and slug follow the Company name set in Company profile below — they update across the app and in emails."
        testId="general-card"
      >
        <dl className="grid grid-cols-[8rem_1fr] gap-y-2 text-sm">
          <dt className="text-text-muted">Name</dt>
          <dd>{current?.name ?? "—"}</dd>
          <dt className="text-text-muted">Slug</dt>
          <dd>{current?.slug ?? "—"}</dd>
          <dt className="text-text-muted">Created</dt>
          <dd>{current?.createdAt ? formatDate(current.createdAt) : "—"}</dd>
        </dl>
      </AdminCard>
      {allowed && current ? <CompanyProfile key={current.id} org={current} /> : null}
      <LinkCard title="Personal settings" description="Open settings →" onOpen={() => go("settings")} />
      {current ? <DeleteOrganisation org={current} onDeleted={() => openDialog(DELETED_DIALOG)} /> : null}
    </>
  );
}

function CompanyProfile({ org }: { org: AdminOrganisation }) {
  const qc = useQueryClient();
  const zones = supportedTimeZones();
  const [f, setF] = useState({
    companyName: org.companyName ?? "",
    cin: org.cin ?? "",
    gstin: org.gstin ?? "",
    address: org.address ?? "",
    timezone: org.timezone ?? "",
  });
  const [logoError, setLogoError] = useState<string | null>(null);
  const [logoBusy, setLogoBusy] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const save = useAction(
    () =>
      adminApi.updateProfile(org.id, {
        companyName: orNull(f.companyName),
        cin: orNull(f.cin),
        gstin: orNull(f.gstin),
        address: orNull(f.address),
        timezone: orNull(f.timezone),
      }),
    "Couldn't save the company profile.",
  );
  const refresh = () =>
    Promise.all([qc.invalidateQueries({ queryKey: queryKeys.organisations }), qc.invalidateQueries({ queryKey: queryKeys.workspaces(org.id) })]);
  const logo = useBlobUrl(org.logoFileId ? `logo:${org.logoFileId}` : null, (s) => fetchFileBlob(org.logoFileId!, s));

  const pickLogo = async (file: File | undefined) => {
    if (!file) return;
    setLogoError(null);
    const head = new Uint8Array(await file.slice(0, 8).arrayBuffer());
    if (!isPngOrJpeg(head)) {
      setLogoError("Please choose a PNG or JPEG image — other formats can't be embedded in payslip PDFs.");
      return;
    }
    setLogoBusy(true);
    try {
      const rec = await uploadFile(file, { resourceType: "organisation", resourceId: org.id });
      await adminApi.updateProfile(org.id, { logoFileId: rec.id });
      await refresh();
      toast.success("Company logo updated");
    } catch {
      setLogoError("The logo upload failed — please try again.");
    } finally {
      setLogoBusy(false);
    }
  };
  const removeLogo = async () => {
    setLogoError(null);
    try {
      await adminApi.updateProfile(org.id, { logoFileId: null });
      await refresh();
    } catch {
      setLogoError("The logo upload failed — please try again.");
    }
  };

  const submit = async () => {
    if (!(await save.run())) return;
    // The new zone shows at once, before the organisation list is read again.
    applyOrganisationTimeZone(orNull(f.timezone));
    await refresh();
    toast.success("Company profile saved");
  };
  const set = (patch: Partial<typeof f>) => setF((x) => ({ ...x, ...patch }));
  const zoneChoices = f.timezone && !zones.includes(f.timezone) ? [f.timezone, ...zones] : zones;

  return (
    <AdminCard title="Company profile" testId="company-profile">
      <div className="mb-4 flex items-center gap-3">
        <div className="flex h-16 w-16 items-center justify-center overflow-hidden rounded-md border border-border bg-background">
          {logo.url ? (
            <img src={logo.url} alt="Company logo" className="h-full w-full object-contain" />
          ) : (
            <span className="text-xs text-text-muted">No logo</span>
          )}
        </div>
        <input
          ref={fileInput}
          type="file"
          accept="image/png,image/jpeg"
          className="hidden"
          aria-label="Company logo file"
          onChange={(e) => void pickLogo(e.target.files?.[0]).finally(() => (e.target.value = ""))}
        />
        <Button size="sm" variant="secondary" disabled={logoBusy} onClick={() => fileInput.current?.click()}>
          Upload logo
        </Button>
        {org.logoFileId ? (
          <Button size="sm" variant="ghost" onClick={() => void removeLogo()}>
            Remove
          </Button>
        ) : null}
      </div>
      <FormError text={logoError} />
      <form
        className="mt-2 grid gap-3 md:grid-cols-2"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <Field label="Company name" value={f.companyName} placeholder={org.name} onChange={(e) => set({ companyName: e.target.value })} />
        <Field label="CIN" value={f.cin} placeholder="Corporate Identity Number" onChange={(e) => set({ cin: e.target.value })} />
        <Field label="GSTIN" value={f.gstin} placeholder="GST Identification Number" onChange={(e) => set({ gstin: e.target.value })} />
        <Field label="Registered address" value={f.address} onChange={(e) => set({ address: e.target.value })} />
        <label className="flex flex-col gap-1 text-sm font-medium md:col-span-2">
          Time zone
          <select
            className="h-9 rounded-md border border-border bg-background px-2 font-normal"
            value={f.timezone}
            onChange={(e) => set({ timezone: e.target.value })}
          >
            <option value="">Device default (each person&apos;s own timezone)</option>
            {zoneChoices.map((z) => (
              <option key={z} value={z}>
                {blanks(z)}
              </option>
            ))}
          </select>
          <span className="text-xs font-normal text-text-muted">
            Dates and times across the app — including MOM emails — are shown in this zone for everyone in the organisation.
          </span>
        </label>
        <div className="flex flex-col gap-2 md:col-span-2">
          <FormError text={save.error} />
          <div>
            <Button type="submit" disabled={save.busy}>
              Save profile
            </Button>
          </div>
        </div>
      </form>
    </AdminCard>
  );
}

function DeleteOrganisation({ org, onDeleted }: { org: AdminOrganisation; onDeleted(): void }) {
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 300_000, retry: false });
  const [typed, setTyped] = useState("");
  const del = useAction(() => adminApi.deleteOrganisation(org.id, typed), "Couldn't delete the organisation — please try again.");
  const owner = !!me.data && org.ownerId === me.data.id;
  return (
    <AdminCard title="Delete organisation" testId="delete-organisation">
      {owner ? (
        <form
          className="flex flex-col gap-3"
          onSubmit={(e) => {
            e.preventDefault();
            if (canDeleteOrganisation(owner, typed, org.name)) void del.run().then((ok) => ok && onDeleted());
          }}
        >
          <p className="text-sm text-text-muted">Deleting removes the organisation and all of its data for every member. This cannot be undone.</p>
          <Field label={`Type "${org.name}" to confirm`} value={typed} onChange={(e) => setTyped(e.target.value)} autoComplete="off" />
          <FormError text={del.error} />
          <div>
            <Button type="submit" className="bg-red-600 text-white" disabled={!canDeleteOrganisation(owner, typed, org.name) || del.busy}>
              Delete organisation
            </Button>
          </div>
        </form>
      ) : (
        <p className="text-sm text-text-muted">Only the organisation owner can delete this workspace.</p>
      )}
    </AdminCard>
  );
}
