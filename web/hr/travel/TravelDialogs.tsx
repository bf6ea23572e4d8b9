// The travel dialogs: a new request, and "Mark booked" with the advance box while the advance is
// still requested.
import { useState } from "react";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { bookTravelRequest, createTravelRequest } from "./api";
import { advanceBox, bookingBody, rupees, traveller, type Trip } from "./rules";

export function RequestDialog({ onClose, onDone }: { onClose(): void; onDone(): void }) {
  const [destination, setDestination] = useState("");
  const [purpose, setPurpose] = useState("");
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const [cost, setCost] = useState("");
  const [advance, setAdvance] = useState("");
  const action = useDialogAction(true, "Couldn't submit the request.");
  const run = () =>
    void action.run(async () => {
      await createTravelRequest({
        destination: destination.trim(),
        purpose: purpose.trim(),
        startDate: from,
        endDate: to,
        estimatedCost: Number(cost) || 0,
        advanceAmount: Number(advance) || 0,
      });
      onDone();
      onClose();
    });
  return (
    <Dialog open title="New travel request" description="Submit a trip for approval." onOpenChange={(o) => !o && onClose()}>
      <div className="space-y-3">
        <Field label="Destination *" value={destination} onChange={(e) => setDestination(e.target.value)} />
        <Field label="Purpose" value={purpose} onChange={(e) => setPurpose(e.target.value)} />
        <div className="grid grid-cols-2 gap-2">
          <Field label="From *" type="date" value={from} onChange={(e) => setFrom(e.target.value)} />
          <Field label="To *" type="date" value={to} onChange={(e) => setTo(e.target.value)} />
        </div>
        <div className="grid grid-cols-2 gap-2">
          <Field label="Estimated cost (₹)" type="number" min={0} value={cost} onChange={(e) => setCost(e.target.value)} />
          <Field label="Advance needed (₹)" type="number" min={0} value={advance} onChange={(e) => setAdvance(e.target.value)} />
        </div>
        <ActionError text={action.error} />
        <div className="flex justify-end">
          <Button disabled={action.busy || !destination.trim() || !from || !to} onClick={run}>
            Submit
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

export function BookDialog({ trip, onClose, onDone }: { trip: Trip; onClose(): void; onDone(): void }) {
  const [ref, setRef] = useState("");
  const [ticked, setTicked] = useState(true);
  const action = useDialogAction(true, "Couldn't book the trip.");
  const run = () =>
    void action.run(async () => {
      await bookTravelRequest(trip.id, bookingBody(trip, ref, ticked));
      onDone();
      onClose();
    });
  return (
    <Dialog open title="Mark booked" description={`${trip.destination} — ${traveller(trip)}`} onOpenChange={(o) => !o && onClose()}>
      <div className="space-y-3">
        <Field label="Booking reference" placeholder="e.g. SG-45829" value={ref} onChange={(e) => setRef(e.target.value)} />
        {advanceBox(trip) && (
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={ticked} onChange={(e) => setTicked(e.target.checked)} /> Mark advance of {rupees(trip.advanceAmount)} as disbursed
          </label>
        )}
        <ActionError text={action.error} />
        <div className="flex justify-end">
          <Button disabled={action.busy || !ref.trim()} onClick={run}>
            Confirm booking
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
