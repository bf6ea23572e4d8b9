// What a candidate row offers: edit, résumé upload / download / replace / delete, AI screening of
// the newest application, and the hiring decision.
import { useRef, useState } from "react";
import { uploadFile } from "@/desktop/upload";
import { downloadStoredFile } from "@/desktop/save-file";
import { useMemberContext } from "@/shell/member-context";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { deleteFile, getScreening, makeDecision, reviewScreening, runScreening, updateCandidate, useChange, useRefresh } from "./api";
import { CandidateDialog } from "./CandidateDialog";
import type { Candidate, Screening, SkillEntry } from "./types";
import { SelectField, TextArea } from "./ui";

export const RESUME_ACCEPT = ".pdf,.doc,.docx,application/pdf,application/msword,application/vnd.openxmlformats-officedocument.wordprocessingml.document";
const newestApplication = (c: Candidate) => [...(c.applications ?? [])].sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt))[0];
const skillText = (s: SkillEntry) => (typeof s === "string" ? s : (s.name ?? s.skill ?? s.label ?? ""));
const CONFIDENCE: Record<string, number> = { low: 33, medium: 66, high: 100 };

function ScreeningDialog({ applicationId, first, onClose }: { applicationId: string; first: Screening | null; onClose(): void }) {
  const [s, setS] = useState<Screening | null>(first);
  const [failed, setFailed] = useState(!first);
  const mc = useMemberContext();
  const retry = async () => {
    try {
      setS(await runScreening(applicationId));
      setFailed(false);
    } catch {
      setFailed(true);
    }
  };
  const review = async () => {
    try {
      setS(await reviewScreening(applicationId));
    } catch (e) {
      errorToast(e);
    }
  };
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="AI screening" description="AI-generated match analysis for this application.">
      {failed || !s ? (
        <div role="alert" className="space-y-2">
          <p className="font-medium">Screening failed</p>
          <p className="text-sm text-text-muted">Could not run AI screening.</p>
          <Button onClick={() => void retry()}>Retry</Button>
        </div>
      ) : (
        <div className="space-y-3 text-sm" data-testid="screening">
          <p className="text-xs font-medium">{s.status === "ai_generated" ? "AI-generated — requires human review" : "Reviewed"}</p>
          <p>
            Match score <strong data-testid="match-score">{Math.round(s.matchScore)}%</strong>
          </p>
          <div>
            <p className="font-medium">Skills found</p>
            <p>{s.skillsFound.length ? s.skillsFound.map(skillText).join(", ") : "None identified"}</p>
          </div>
          <div>
            <p className="font-medium">Missing requirements</p>
            <p>{s.missingRequirements.length ? s.missingRequirements.join(", ") : "None"}</p>
          </div>
          <div>
            <p className="font-medium">Summary</p>
            <p>{s.summary}</p>
          </div>
          <div>
            <p className="font-medium">Confidence</p>
            <div
              className="h-2 w-full rounded bg-surface-elevated"
              role="meter"
              aria-label="Confidence"
              aria-valuenow={CONFIDENCE[s.confidence] ?? 0}
              aria-valuemin={0}
              aria-valuemax={100}
            >
              <progress className="h-2 w-full" max={100} value={CONFIDENCE[s.confidence] ?? 0} />
            </div>
          </div>
          {s.status === "ai_generated" && mc?.can("interview.interview.approve") ? <Button onClick={() => void review()}>Mark reviewed</Button> : null}
        </div>
      )}
    </Dialog>
  );
}

export function DecisionDialog({ candidate, applicationId, onClose }: { candidate: Candidate; applicationId: string; onClose(): void }) {
  const [decision, setDecision] = useState("offer");
  const [rationale, setRationale] = useState("");
  const change = useChange();
  const save = () => change(() => makeDecision(applicationId, { decision, rationale }), "Saved", onClose);
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={`Hiring decision — ${candidate.name}`}>
      <div className="space-y-3">
        <SelectField
          label="Decision"
          options={[
            ["offer", "Offer"],
            ["hire", "Hire"],
            ["reject", "Reject"],
            ["hold", "Hold"],
          ]}
          value={decision}
          onChange={(e) => setDecision(e.target.value)}
        />
        <TextArea label="Rationale" placeholder="Reasoning for this decision..." value={rationale} onChange={(e) => setRationale(e.target.value)} />
        <div className="flex justify-end">
          <Button onClick={() => void save()}>Record decision</Button>
        </div>
      </div>
    </Dialog>
  );
}

export function CandidateActions({ candidate }: { candidate: Candidate }) {
  const mc = useMemberContext();
  const refresh = useRefresh();
  const input = useRef<HTMLInputElement>(null);
  const [uploading, setUploading] = useState(false);
  const [editing, setEditing] = useState(false);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const [screening, setScreening] = useState<{ first: Screening | null } | null>(null);
  const [deciding, setDeciding] = useState(false);
  const app = newestApplication(candidate);
  const canEdit = !!mc?.can("interview.candidate.edit");

  const upload = async (file: File) => {
    setUploading(true);
    try {
      const stored = await uploadFile(file);
      await updateCandidate(candidate.id, { resumeFileId: stored.id, resumeFileName: stored.originalName || file.name });
      toast.success("Resume uploaded");
      void refresh();
    } catch (e) {
      errorToast(e);
    } finally {
      setUploading(false);
    }
  };
  const remove = async () => {
    setConfirmDelete(false);
    const fileId = candidate.resumeFileId;
    try {
      await updateCandidate(candidate.id, { resumeFileId: null, resumeFileName: null });
    } catch (e) {
      return errorToast(e);
    }
    // The record no longer points at the file; a failure to remove it leaves only an orphan.
    if (fileId) await deleteFile(fileId).catch(() => undefined);
    toast.success("Resume deleted");
    void refresh();
  };
  const screen = async () => {
    if (!app) return;
    if (!candidate.resumeFileId && !candidate.resumeText) return toast.error("Upload a resume for this candidate first");
    try {
      setScreening({ first: await runScreening(app.id) });
    } catch {
      setScreening({ first: null });
    }
  };
  const showScreening = async () => {
    if (!app) return;
    setScreening({ first: await getScreening(app.id).catch(() => null) });
  };

  return (
    <div className="flex flex-wrap gap-1">
      {canEdit ? (
        <Button size="sm" variant="ghost" onClick={() => setEditing(true)}>
          Edit
        </Button>
      ) : null}
      <input
        ref={input}
        type="file"
        accept={RESUME_ACCEPT}
        className="hidden"
        aria-label={`Resume file for ${candidate.name}`}
        onChange={(e) => {
          const f = e.target.files?.[0];
          e.target.value = "";
          if (f) void upload(f);
        }}
      />
      {candidate.resumeFileId ? (
        <>
          <Button
            size="sm"
            variant="ghost"
            onClick={() => void downloadStoredFile(candidate.resumeFileId!, candidate.resumeFileName ?? "resume", "Couldn't download the resume")}
          >
            Download resume
          </Button>
          {canEdit ? (
            <Button size="sm" variant="ghost" disabled={uploading} onClick={() => input.current?.click()}>
              {uploading ? "Uploading" : "Replace resume"}
            </Button>
          ) : null}
          {canEdit ? (
            <Button size="sm" variant="ghost" onClick={() => setConfirmDelete(true)}>
              Delete resume
            </Button>
          ) : null}
        </>
      ) : canEdit ? (
        <Button size="sm" variant="ghost" disabled={uploading} onClick={() => input.current?.click()}>
          {uploading ? "Uploading" : "Upload"}
        </Button>
      ) : null}
      {app && mc?.can("interview.screening.run") ? (
        <Button size="sm" variant="ghost" onClick={() => void screen()}>
          Screen
        </Button>
      ) : null}
      {app?.screeningResult && !mc?.can("interview.screening.run") ? (
        <Button size="sm" variant="ghost" onClick={() => void showScreening()}>
          Screening
        </Button>
      ) : null}
      {app && mc?.can("interview.decision.make") ? (
        <Button size="sm" variant="ghost" onClick={() => setDeciding(true)}>
          Hiring decision
        </Button>
      ) : null}
      {editing ? <CandidateDialog open onOpenChange={(o) => !o && setEditing(false)} candidate={candidate} /> : null}
      {confirmDelete ? (
        <Dialog open onOpenChange={(o) => !o && setConfirmDelete(false)} title="Delete this resume?">
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={() => setConfirmDelete(false)}>
              Cancel
            </Button>
            <Button onClick={() => void remove()}>Delete</Button>
          </div>
        </Dialog>
      ) : null}
      {screening && app ? <ScreeningDialog applicationId={app.id} first={screening.first} onClose={() => (setScreening(null), void refresh())} /> : null}
      {deciding && app ? <DecisionDialog candidate={candidate} applicationId={app.id} onClose={() => setDeciding(false)} /> : null}
    </div>
  );
}
