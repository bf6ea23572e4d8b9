// The company-details and e-mail-service dialogs of organisation setup.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { friendlyAuthMessage } from "@/api/errors";
import { fromHeader, updateEmailProvider, updateOrganisationProfile, type Organisation } from "@/api/orgs";
import { supportedTimeZones } from "@/api/timezone";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";

export function initialZone(current: string | null | undefined, zones: string[], device = Intl.DateTimeFormat().resolvedOptions().timeZone): string {
  if (current) return current;
  return zones.includes(device) ? device : "UTC";
}

export function CompanyDetailsDialog({ open, organisation, onSaved }: { open: boolean; organisation: Organisation; onSaved: () => void }) {
  const qc = useQueryClient();
  const zones = supportedTimeZones();
  const [company, setCompany] = useState(organisation.companyName || organisation.name);
  const [cin, setCin] = useState(organisation.cin ?? "");
  const [gstin, setGstin] = useState(organisation.gstin ?? "");
  const [address, setAddress] = useState(organisation.address ?? "");
  const [zone, setZone] = useState(initialZone(organisation.timezone, zones));
  const [busy, setBusy] = useState(false);
  const choices = zones.includes(zone) ? zones : [zone, ...zones];

  async function save() {
    const v = { companyName: company.trim(), cin: cin.trim(), gstin: gstin.trim(), address: address.trim(), timezone: zone.trim() };
    const problem = !v.companyName
      ? "Company name is required"
      : !v.cin
        ? "CIN is required"
        : !v.gstin
          ? "GSTIN is required"
          : !v.address
            ? "Registered address is required"
            : !v.timezone
              ? "Timezone is required"
              : null;
    if (problem) return toast.error(problem);
    setBusy(true);
    try {
      await updateOrganisationProfile(organisation.id, v);
      void qc.invalidateQueries({ queryKey: ["organisations"] });
      void qc.invalidateQueries({ queryKey: ["workspaces"] });
      toast.success("Company details saved");
      onSaved();
    } catch (e) {
      toast.error(friendlyAuthMessage(e, "Couldn't save the company details — please try again."));
    } finally {
      setBusy(false);
    }
  }

  return (
    <Dialog
      open={open}
      blocking
      title="Company details"
      description="Provide your company's statutory details. These are printed on generated documents such as payslips."
    >
      <div className="flex flex-col gap-3">
        <Field label="Company name" value={company} onChange={(e) => setCompany(e.target.value)} />
        <Field label="CIN" placeholder="Corporate Identity Number" value={cin} onChange={(e) => setCin(e.target.value)} />
        <Field label="GSTIN" placeholder="GST Identification Number" value={gstin} onChange={(e) => setGstin(e.target.value)} />
        <Field
          label="Registered address"
          placeholder="Registered office address printed on payslips"
          value={address}
          onChange={(e) => setAddress(e.target.value)}
        />
        <label className="flex flex-col gap-1 text-sm font-medium">
          Timezone
          <select value={zone} onChange={(e) => setZone(e.target.value)} className="h-9 rounded-md border border-border bg-background px-2">
            {choices.map((z) => (
              <option key={z} value={z}>
                {z.replace(/_/g, " ")}
              </option>
            ))}
          </select>
          <span className="text-xs font-normal text-text-muted">
            Dates and times across the app — including MOM emails — are shown in this zone for everyone in the organisation.
          </span>
        </label>
        <Button disabled={busy} onClick={() => void save()}>
          {busy ? "Saving company details…" : "Save and continue"}
        </Button>
      </div>
    </Dialog>
  );
}

export function EmailServiceDialog({
  open,
  organisationId,
  onDone,
  onSkip,
}: {
  open: boolean;
  organisationId: string;
  onDone: () => void;
  onSkip?: () => void;
}) {
  const qc = useQueryClient();
  const [host, setHost] = useState("");
  const [port, setPort] = useState("587");
  const [secure, setSecure] = useState(false);
  const [user, setUser] = useState("");
  const [pass, setPass] = useState("");
  const [fromName, setFromName] = useState("");
  const [fromAddress, setFromAddress] = useState("");
  const [busy, setBusy] = useState(false);

  async function save() {
    const p = Number(port);
    const problem = !host.trim()
      ? "SMTP host is required"
      : !port || !Number.isInteger(p) || p < 1 || p > 65535
        ? "Valid port number is required"
        : !fromAddress.trim()
          ? "From email address is required"
          : !user.trim()
            ? "SMTP username is required"
            : !pass
              ? "SMTP password is required"
              : null;
    if (problem) return toast.error(problem);
    setBusy(true);
    try {
      await updateEmailProvider(organisationId, {
        host: host.trim(),
        port: p,
        secure,
        from: fromHeader(fromName, fromAddress.trim()),
        enabled: true,
        user: user.trim(),
        pass,
      });
      void qc.invalidateQueries({ queryKey: ["email-provider"] });
      onDone();
    } catch (e) {
      toast.error(friendlyAuthMessage(e, "Couldn't save the email settings — please try again."));
    } finally {
      setBusy(false);
    }
  }

  return (
    <Dialog
      open={open}
      blocking
      title="Set up email service"
      description="Configure your organization's SMTP email server to send notifications, invitations, and other important emails."
    >
      <div className="flex flex-col gap-3">
        <Field label="SMTP host" placeholder="smtp.example.com" value={host} onChange={(e) => setHost(e.target.value)} />
        <Field label="Port" type="number" value={port} onChange={(e) => setPort(e.target.value)} />
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={secure} onChange={(e) => setSecure(e.target.checked)} /> Use SSL/TLS
        </label>
        <Field label="SMTP username" value={user} onChange={(e) => setUser(e.target.value)} />
        <Field label="SMTP password" secret value={pass} onChange={(e) => setPass(e.target.value)} />
        <Field label="From name" note="(optional)" placeholder="Corvanta" value={fromName} onChange={(e) => setFromName(e.target.value)} />
        <Field label="From email address" placeholder="no-reply@example.com" value={fromAddress} onChange={(e) => setFromAddress(e.target.value)} />
        <div className="flex gap-2">
          {onSkip ? (
            <Button variant="secondary" onClick={onSkip}>
              Skip for now
            </Button>
          ) : null}
          <Button disabled={busy} onClick={() => void save()}>
            {busy ? "Setting up email service…" : "Complete setup"}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
