// The leave dialogs: "Apply for leave" and "Encash leave", each keeping its input and showing the
// service's message when the request fails.
import { useState } from "react";
import { useMutation } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { applyLeave, requestLeaveEncashment, useRefresh } from "../kit/time-api";
import { applyBody, applyCountText, balanceText, encashableTypes, encashBody, isActiveType, type Balance, type LeaveType } from "./rules";

const field = "flex flex-col gap-1 text-sm";
const select = "h-9 rounded-md border border-border bg-background px-2 text-sm";

export function ApplyDialog({ types, balances, onClose }: { types: LeaveType[]; balances: Balance[]; onClose(): void }) {
  const refresh = useRefresh();
  const [f, setF] = useState({ leaveTypeId: "", from: "", to: "", reason: "" });
  const count = applyCountText(f.from, f.to);
  const type = types.find((t) => t.id === f.leaveTypeId);
  const balance = balanceText(
    balances.find((b) => b.leaveTypeId === f.leaveTypeId),
    type?.name,
  );
  const body = applyBody(f);
  const send = useMutation({
    mutationFn: () => applyLeave(body!),
    meta: { suppressErrorToast: true },
    onSuccess: () => {
      void refresh("leave");
      onClose();
    },
  });
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Apply for leave" description="Your request will go to your approver for review.">
      <div className="flex flex-col gap-3">
        <label className={field}>
          <span className="font-medium">Leave type *</span>
          <select aria-label="Leave type *" className={select} value={f.leaveTypeId} onChange={(e) => setF({ ...f, leaveTypeId: e.target.value })}>
            <option value="">Select…</option>
            {types.filter(isActiveType).map((t) => (
              <option key={t.id} value={t.id}>
                {t.name}
              </option>
            ))}
          </select>
        </label>
        <div className="grid grid-cols-2 gap-3">
          <label className={field}>
            <span className="font-medium">From *</span>
            <Input type="date" aria-label="From *" value={f.from} onChange={(e) => setF({ ...f, from: e.target.value })} />
          </label>
          <label className={field}>
            <span className="font-medium">To *</span>
            <Input type="date" aria-label="To *" value={f.to} onChange={(e) => setF({ ...f, to: e.target.value })} />
          </label>
        </div>
        {count.text ? (
          <p className={`text-sm ${count.ok ? "text-text-secondary" : "text-red-700 dark:text-red-400"}`} data-testid="apply-count">
            {count.text}
          </p>
        ) : null}
        {balance ? <p className="text-sm text-text-secondary">{balance}</p> : null}
        <label className={field}>
          <span className="font-medium">Reason</span>
          <textarea
            aria-label="Reason"
            className="min-h-16 rounded-md border border-border bg-background p-2 text-sm"
            value={f.reason}
            onChange={(e) => setF({ ...f, reason: e.target.value })}
          />
        </label>
        {send.isError ? (
          <p role="alert" className="text-sm text-red-700 dark:text-red-400">
            {errorMessage(send.error, "Could not submit the request.")}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!body || send.isPending} onClick={() => send.mutate()}>
            Submit
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

export function EncashDialog({ types, onClose }: { types: LeaveType[]; onClose(): void }) {
  const refresh = useRefresh();
  const [f, setF] = useState({ leaveTypeId: "", days: "", reason: "" });
  const body = encashBody(f);
  const send = useMutation({
    mutationFn: () => requestLeaveEncashment(body!),
    meta: { suppressErrorToast: true },
    onSuccess: () => {
      void refresh("encashment");
      onClose();
    },
  });
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="Encash leave"
      description="Convert unused leave balance into a payout — HR will review the request."
    >
      <div className="flex flex-col gap-3">
        <label className={field}>
          <span className="font-medium">Leave type *</span>
          <select aria-label="Leave type *" className={select} value={f.leaveTypeId} onChange={(e) => setF({ ...f, leaveTypeId: e.target.value })}>
            <option value="">Select…</option>
            {encashableTypes(types).map((t) => (
              <option key={t.id} value={t.id}>
                {t.name}
              </option>
            ))}
          </select>
        </label>
        <label className={field}>
          <span className="font-medium">Days *</span>
          <Input type="number" min={0.5} step={0.5} aria-label="Days *" value={f.days} onChange={(e) => setF({ ...f, days: e.target.value })} />
        </label>
        <label className={field}>
          <span className="font-medium">Reason</span>
          <Input aria-label="Reason" placeholder="Optional" value={f.reason} onChange={(e) => setF({ ...f, reason: e.target.value })} />
        </label>
        {send.isError ? (
          <p role="alert" className="text-sm text-red-700 dark:text-red-400">
            {errorMessage(send.error, "Could not submit the encashment.")}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!f.leaveTypeId || !f.days || send.isPending} onClick={() => body && send.mutate()}>
            Request encashment
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
