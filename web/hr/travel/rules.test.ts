import { describe, expect, it } from "vitest";
import {
  bookingBody,
  bulkTargets,
  filterTrips,
  guessCategory,
  NO_TRIP_FILTER,
  rupees,
  settledLine,
  timeline,
  tripActions,
  tripCards,
  tripDays,
  tripRef,
  upcomingTrips,
  type Trip,
} from "./rules";

const trip = (over: Partial<Trip> = {}): Trip => ({
  id: "t-1",
  employee: { id: "e-sam", firstName: "Sam", lastName: "Ortiz", department: { id: "d", name: "Engineering" } },
  destination: "Pune",
  purpose: "Visit",
  startDate: "2026-11-25",
  endDate: "2026-11-26",
  estimatedCost: 1000,
  advanceAmount: 0,
  advanceStatus: null,
  bookingRef: null,
  bookedAt: null,
  reviewNote: null,
  status: "submitted",
  expenses: [],
  settlement: null,
  createdAt: "2026-11-01T00:00:00Z",
  updatedAt: "2026-11-01T00:00:00Z",
  ...over,
});

describe("trip lengths, references and amounts", () => {
  it.each([
    ["2026-03-10", "2026-03-10", 1],
    ["2026-03-10", "2026-03-12", 3],
    ["2026-03-12", "2026-03-10", 1],
    ["2026-03-28", "2026-04-02", 6],
  ])("%s → %s: %i days", (a, b, n) => expect(tripDays(a, b)).toBe(n));
  it("reference and rupees", () => {
    expect(tripRef({ id: "trip_ab1", createdAt: "" }, 2026)).toBe("TRV-2026-AB1");
    expect(rupees(1234567.6)).toBe("₹12,34,568");
    expect(rupees(-0.4)).toBe("₹0");
    // More advance than expenses: the employee pays back.
    expect(settledLine({ totalExpenses: 4800, advanceAmount: 5000, payableAmount: -200, settledAt: "" })).toBe(
      "Settled — -₹200 payable (₹4,800 expenses − ₹5,000 advance)",
    );
    expect(settledLine({ totalExpenses: 6500, advanceAmount: 5000, payableAmount: 1500, settledAt: "" })).toBe(
      "Settled — ₹1,500 payable (₹6,500 expenses − ₹5,000 advance)",
    );
  });
});

describe("status actions", () => {
  it.each([
    ["submitted", ["approve", "reject", "cancel"]],
    ["approved", ["book", "cancel"]],
    ["booked", ["start", "settle", "cancel"]],
    ["in_progress", ["complete", "settle", "cancel"]],
    ["completed", ["settle"]],
    ["settled", []],
    ["rejected", []],
    ["cancelled", []],
  ])("%s → %j", (s, want) => expect(tripActions(s)).toEqual(want));
  it.each([
    ["advance requested, box ticked", { advanceStatus: "requested", advanceAmount: 500 }, true, true],
    ["advance requested, box cleared", { advanceStatus: "requested", advanceAmount: 500 }, false, false],
    ["advance already disbursed: no box, sent as disbursed", { advanceStatus: "disbursed", advanceAmount: 500 }, false, true],
  ])("booking: %s", (_, t, ticked, sent) => expect(bookingBody(t, " SG-1 ", ticked)).toEqual({ bookingRef: "SG-1", advanceDisbursed: sent }));
  it("bulk review ignores ticked requests that are not submitted", () => {
    const trips = [trip({ id: "a" }), trip({ id: "b", status: "approved" }), trip({ id: "c" }), trip({ id: "d" })];
    expect(bulkTargets(trips, new Set(["a", "b", "c"]))).toEqual(["a", "c"]);
  });
});

describe("category guess, in the order flights, stays, local, meals", () => {
  it.each([
    ["Cab ride to the airport", "Flights"],
    ["Train to Mumbai", "Flights"],
    ["Hotel stay", "Accommodation"],
    ["Uber home", "Local Travel"],
    ["Team dinner", "Meals"],
    ["Visa fee", "Other"],
  ])("%s → %s", (title, want) => expect(guessCategory(title)).toBe(want));
});

describe("date filters on the organisation's day", () => {
  const today = "2026-11-20";
  const trips = [
    trip({ id: "today", startDate: "2026-11-20", endDate: "2026-11-21" }),
    trip({ id: "later", startDate: "2026-12-25", endDate: "2026-12-26" }),
    trip({ id: "past", startDate: "2026-11-01", endDate: "2026-11-19" }),
    trip({ id: "ongoing", startDate: "2026-11-18", endDate: "2026-11-20" }),
  ];
  it.each([
    ["upcoming", ["today", "later"]],
    ["next30", ["today"]],
    ["past", ["past"]],
    ["", ["today", "later", "past", "ongoing"]],
  ] as const)("%s", (range, ids) => expect(filterTrips(trips, { ...NO_TRIP_FILTER, range }, today, 2026).map((t) => t.id)).toEqual(ids));
  it("search over reference, destination, purpose and name", () => {
    expect(
      filterTrips([trip(), trip({ id: "x", destination: "Goa", employee: null })], { ...NO_TRIP_FILTER, search: "sam" }, today, 2026).map((t) => t.id),
    ).toEqual(["t-1"]);
  });
  it("upcoming trips: approved, booked or in progress within 7 days", () => {
    const list = [
      trip({ id: "a", status: "approved", startDate: "2026-11-27" }),
      trip({ id: "b", status: "submitted", startDate: "2026-11-21" }),
      trip({ id: "c", status: "booked", startDate: "2026-11-21" }),
    ];
    expect(upcomingTrips(list, today).map((t) => t.id)).toEqual(["c", "a"]);
  });
});

describe("cards and timeline", () => {
  it("quarter trends by creation, none for In Progress or from an empty quarter", () => {
    const cards = tripCards(
      [trip({ createdAt: "2027-01-05T00:00:00Z", estimatedCost: 300 }), trip({ createdAt: "2026-12-05T00:00:00Z", estimatedCost: 100, status: "booked" })],
      "2027-01-10",
      "UTC",
    );
    expect(cards.map((c) => [c.label, c.value, c.trend?.text ?? null])).toEqual([
      ["Total Requests", "2", "+0%"],
      ["Approved", "0", null],
      ["In Progress", "1", null],
      ["Rejected", "0", null],
      ["Total Estimated Cost", "₹400", "+200%"],
    ]);
  });
  it("timeline: undated steps are pending", () => {
    const t = trip({ status: "booked", bookedAt: "2026-11-03T00:00:00Z", updatedAt: "2026-11-03T00:00:00Z" });
    expect(timeline(t, (d) => `<${d}>`).map((s) => [s.label, !!s.at])).toEqual([
      ["Request submitted", true],
      ["Approved", true],
      ["Booked", true],
      ["Trip (<2026-11-25> → <2026-11-26>)", false],
      ["Settled", false],
    ]);
    expect(timeline(trip({ status: "rejected" }), (d) => d)[1]!.label).toBe("Rejected");
  });
});
