// Quick check-in: today's attendance (in the organisation's zone), check in and out, and the
// presence chips while checked in.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Badge } from "@/ui/misc";
import { Button } from "@/ui/button";
import { LinkButton, Section } from "./Section";
import { useMyEmployee, useTodayAttendance } from "./queries";
import { memo, useState } from "react";

const PRESENCE: Array<[string, string]> = [
  ["lunch", "Lunch"],
  ["tea_break", "Tea break"],
  ["out_of_office", "Out of office"],
];
const time = (iso: string | null | undefined) => (iso ? new Date(iso).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" }) : "—");

export const CheckInCard = memo(function CheckInCard() {
  const mc = useMemberContext();
  const qc = useQueryClient();
  const me = useMyEmployee();
  const att = useTodayAttendance(me.data?.id);
  const [error, setError] = useState<string | null>(null);
  const rec = att.data?.[0];
  const refresh = () => {
    void qc.invalidateQueries({ queryKey: ["hrms", "attendance"] });
    void qc.invalidateQueries({ queryKey: ["hrms", "overview"] });
  };
  const useAct = (path: string, failure: string, body?: unknown) =>
    useMutation({
      mutationFn: () => apiRequest(path, { method: "POST", body }),
      meta: { suppressErrorToast: true },
      onMutate: () => setError(null),
      onError: () => setError(failure),
      onSuccess: refresh,
    });
  const checkIn = useAct("/hrms/attendance/checkin", "Couldn't check in — please try again.");
  const checkOut = useAct("/hrms/attendance/checkout", "Couldn't check out — please try again.");
  const presence = useMutation({
    mutationFn: (status: string | null) => apiRequest("/hrms/attendance/presence", { method: "POST", body: { status } }),
    meta: { suppressErrorToast: true },
    onMutate: () => setError(null),
    onError: () => setError("Couldn't update your status — please try again."),
    onSuccess: refresh,
  });
  const label = PRESENCE.find(([k]) => k === rec?.presenceStatus)?.[1] ?? rec?.status ?? (me.data === null ? "No record" : "Not checked in");
  const loadFailed = me.isError || att.isError;
  return (
    <Section
      title="Quick Check In"
      testId="check-in"
      action={<LinkButton onClick={() => useMainStore.getState().setActiveView("my-attendance")}>View All</LinkButton>}
    >
      {loadFailed ? (
        <p role="alert" className="text-sm text-red-600 dark:text-red-400">
          Couldn't load today's attendance.
        </p>
      ) : me.isPending || (me.data && att.isPending) ? (
        <p className="text-sm text-text-muted">Loading…</p>
      ) : (
        <div className="space-y-2 text-sm">
          <div data-testid="attendance-status">
            <Badge variant={rec?.checkIn && !rec.checkOut ? "success" : "secondary"}>{label}</Badge>
          </div>
          <dl className="grid grid-cols-2 gap-1">
            <dt className="text-text-muted">Checked in</dt>
            <dd data-testid="checked-in">{time(rec?.checkIn)}</dd>
            <dt className="text-text-muted">Checked out</dt>
            <dd data-testid="checked-out">{time(rec?.checkOut)}</dd>
          </dl>
          {rec?.checkOut ? (
            <p className="font-medium text-green-700 dark:text-green-400">Done for today</p>
          ) : rec?.checkIn ? (
            <>
              <div className="flex flex-wrap gap-1">
                {PRESENCE.map(([k, text]) => (
                  <button
                    key={k}
                    type="button"
                    aria-pressed={rec.presenceStatus === k}
                    disabled={presence.isPending}
                    onClick={() => presence.mutate(rec.presenceStatus === k ? null : k)}
                    className={`rounded-full border px-2 py-0.5 text-xs ${rec.presenceStatus === k ? "border-primary bg-primary text-on-primary" : "border-border"}`}
                  >
                    {text}
                  </button>
                ))}
              </div>
              {mc?.can("hrms.attendance.checkout") ? (
                <Button size="sm" disabled={checkOut.isPending} onClick={() => checkOut.mutate()}>
                  {checkOut.isPending ? "Checking out…" : "Check out"}
                </Button>
              ) : null}
            </>
          ) : me.data && mc?.can("hrms.attendance.checkin") ? (
            <Button size="sm" disabled={checkIn.isPending} onClick={() => checkIn.mutate()}>
              {checkIn.isPending ? "Checking in…" : "Check in"}
            </Button>
          ) : null}
          {error ? (
            <p role="alert" className="text-xs text-red-600 dark:text-red-400">
              {error}
            </p>
          ) : null}
        </div>
      )}
    </Section>
  );
});
