// Raising a concern, named or anonymous: managers may name the employee it is about ("Myself" leaves it
// blank); the service keeps who filed it privately.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { Choice } from "../kit/ui";
import { fileHrCase } from "./api";

export function RaiseDialog({ anonymous, manager, onClose, onDone }: { anonymous: boolean; manager: boolean; onClose(): void; onDone(): void }) {
  const org = useOrg();
  const people = useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), enabled: manager, staleTime: STALE_MS.employees });
  const [type, setType] = useState("grievance");
  const [priority, setPriority] = useState("medium");
  const [about, setAbout] = useState("");
  const [subject, setSubject] = useState("");
  const [details, setDetails] = useState("");
  const [anon, setAnon] = useState(anonymous);
  const action = useDialogAction(true, "Couldn't raise the concern.");
  const run = () =>
    void action.run(async () => {
      await fileHrCase({ type, priority, subject: subject.trim(), description: details.trim(), isAnonymous: anon, ...(about ? { employeeId: about } : {}) });
      onDone();
      onClose();
    });
  return (
    <Dialog
      open
      title={anonymous ? "Anonymous concern" : "Raise a concern"}
      description="Confidential — only HR can see your case. Anonymous filing hides your name from the case record."
      onOpenChange={(o) => !o && onClose()}
    >
      <div className="space-y-3">
        <Choice
          label="Type"
          value={type}
          onChange={setType}
          options={[
            ["grievance", "Grievance"],
            ["general", "General concern"],
          ]}
        />
        <Choice
          label="Priority"
          value={priority}
          onChange={setPriority}
          options={[
            ["low", "Low"],
            ["medium", "Medium"],
            ["high", "High"],
            ["urgent", "Urgent"],
          ]}
        />
        {manager && (
          <Choice
            label="Regarding employee"
            value={about}
            onChange={setAbout}
            options={[["", "Myself"], ...(people.data ?? []).map((e) => [e.id, fullName(e)] as const)]}
          />
        )}
        <Field label="Subject *" value={subject} onChange={(e) => setSubject(e.target.value)} />
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Details *</span>
          <textarea
            value={details}
            onChange={(e) => setDetails(e.target.value)}
            rows={4}
            className="rounded-md border border-border bg-background p-2 text-sm"
          />
        </label>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={anon} onChange={(e) => setAnon(e.target.checked)} /> File anonymously
        </label>
        <ActionError text={action.error} />
        <div className="flex justify-end">
          <Button disabled={action.busy || !subject.trim() || !details.trim()} onClick={run}>
            Submit confidentially
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
