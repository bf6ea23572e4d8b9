// The travel calls of the service under their interface names; every action refreshes the list.
import type { QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import type { Trip } from "./rules";

const seg = encodeURIComponent;
export const getTravelRequests = () => apiRequest<Trip[]>("/hrms/travel/requests");
export const createTravelRequest = (body: {
  destination: string;
  purpose: string;
  startDate: string;
  endDate: string;
  estimatedCost: number;
  advanceAmount: number;
}) => apiRequest<Trip>("/hrms/travel/requests", { method: "POST", body });
const act = (id: string, path: string, body?: Record<string, unknown>) =>
  apiRequest<Trip>(`/hrms/travel/requests/${seg(id)}/${path}`, { method: "POST", body });
export const reviewTravelRequest = (id: string, action: "approved" | "rejected") => act(id, "review", { action });
export const bookTravelRequest = (id: string, body: { bookingRef: string; advanceDisbursed: boolean }) => act(id, "book", body);
export const transitionTravelRequest = (id: string, status: "in_progress" | "completed" | "cancelled") => act(id, "transition", { status });
export const settleTravelRequest = (id: string) => act(id, "settle");

export const travelKeys = { list: (org: string | null) => ["hrms", "travel-requests", orgKey(org)] as const };
export const refreshTravel = (qc: QueryClient) => qc.invalidateQueries({ queryKey: ["hrms", "travel-requests"] });
