// "Add candidate" and "Edit candidate": the candidate's details and, optionally, a job to apply to.
import { useState } from "react";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { createCandidate, updateCandidate, useChange, useJobOpenings } from "./api";
import type { Candidate } from "./types";
import { FieldError, SelectField } from "./ui";

export function CandidateDialog({ open, onOpenChange, candidate }: { open: boolean; onOpenChange(open: boolean): void; candidate?: Candidate | null }) {
  const [v, setV] = useState({
    name: candidate?.name ?? "",
    email: candidate?.email ?? "",
    phone: candidate?.phone ?? "",
    location: candidate?.location ?? "",
    source: candidate?.source ?? "",
    jobOpeningId: "",
  });
  const [error, setError] = useState("");
  const [saving, setSaving] = useState(false);
  const jobs = useJobOpenings("open");
  const change = useChange();
  const applied = new Set((candidate?.applications ?? []).map((a) => a.jobOpeningId));
  const jobOptions = (jobs.data ?? []).filter((j) => !applied.has(j.id)).map((j): [string, string] => [j.id, j.title]);
  const set = (k: keyof typeof v, x: string) => setV((s) => ({ ...s, [k]: x }));
  const orNull = (s: string) => (s.trim() ? s.trim() : null);

  const save = async () => {
    const name = v.name.trim();
    const email = v.email.trim().toLowerCase();
    if (!name || !email) return setError("Full name and email are required");
    setSaving(true);
    const details = { name, email, phone: orNull(v.phone), location: orNull(v.location), source: orNull(v.source) };
    await change(
      async () => {
        if (!candidate) return createCandidate({ ...details, jobOpeningId: v.jobOpeningId || null });
        await updateCandidate(candidate.id, details);
        if (v.jobOpeningId) await createCandidate({ name, email, jobOpeningId: v.jobOpeningId });
      },
      candidate ? "Candidate updated" : "Candidate added",
      () => onOpenChange(false),
    );
    setSaving(false);
  };
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={candidate ? "Edit candidate" : "Add candidate"}
      description={
        candidate ? "Update the candidate's details or apply them to another opening." : "Add a new candidate and optionally link them to a job opening."
      }
    >
      <form className="space-y-3" data-testid="candidate-form" onSubmit={(e) => (e.preventDefault(), void save())}>
        <Field label="Full name" value={v.name} onChange={(e) => set("name", e.target.value)} />
        <Field label="Email" type="email" value={v.email} onChange={(e) => set("email", e.target.value)} />
        <Field label="Phone" value={v.phone} onChange={(e) => set("phone", e.target.value)} />
        <Field label="Location" placeholder="City, Country" value={v.location} onChange={(e) => set("location", e.target.value)} />
        <Field label="Source" placeholder="LinkedIn, referral, apply" value={v.source} onChange={(e) => set("source", e.target.value)} />
        <SelectField
          label="Apply to job (optional)"
          placeholder="—"
          options={jobOptions}
          value={v.jobOpeningId}
          onChange={(e) => set("jobOpeningId", e.target.value)}
        />
        <FieldError text={error} />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={saving}>
            {candidate ? "Save" : "Add candidate"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

/** The dialog the recruiter home opens by name. */
export default function AddCandidateDialog({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  return <CandidateDialog open={open} onOpenChange={onOpenChange} />;
}
