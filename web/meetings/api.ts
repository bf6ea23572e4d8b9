// Meetings queries and REST calls, with the cache keys and refresh times the page uses.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest, publicRequest } from "@/api/client";
import { getMembers } from "@/api/members";
import { orgKey, queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import type { CalendarEvent, GuestLink, Meeting } from "./types";
import type { Person } from "./wording";

const seg = encodeURIComponent;

export const getMeetings = () => apiRequest<Meeting[]>("/meetings");
export const getMeeting = (id: string) => apiRequest<Meeting>(`/meetings/${seg(id)}`);
export const getMeetingByCode = (code: string) => apiRequest<Meeting>(`/meetings/code/${seg(code.trim().toUpperCase())}`);
export const getGuestMeetingInfo = (token: string) => publicRequest<{ meetingId: string; title: string }>(`/meetings/public/join/${seg(token)}`);
export const createMeeting = (body: Record<string, unknown>) => apiRequest<Meeting>("/meetings", { method: "POST", body });
export const endMeeting = (id: string) => apiRequest<Meeting>(`/meetings/${seg(id)}/end`, { method: "POST" });
export const getMeetingShareLink = (id: string) => apiRequest<GuestLink>(`/meetings/${seg(id)}/share-link`, { method: "POST" });
export const sendMeetingGuestInvites = (id: string, emails: string[]) =>
  apiRequest<{ sent: number }>(`/meetings/${seg(id)}/guest-invites`, { method: "POST", body: { emails } });
export const deleteEndedMeetings = (workspaceId?: string | null) =>
  apiRequest(`/meetings/ended${workspaceId ? `?workspaceId=${seg(workspaceId)}` : ""}`, { method: "DELETE" });
export const getMeetingTranscript = (id: string) =>
  apiRequest<{ items: Array<{ userId: string; speaker?: string | null; text: string }> }>(`/meetings/${seg(id)}/transcript`);
export const summarize = (prompt: string, sourceText: string) =>
  apiRequest<{ result?: string }>("/ai/summarize", { method: "POST", body: { prompt, sourceText } });

export interface RecordingFile {
  id: string;
  originalName: string;
  mimeType: string;
  size: number;
  createdAt: string;
  resourceId: string | null;
  version: number;
}

const useOrg = () => useMainStore((s) => s.organisationId);

export function useMeetings() {
  const org = useOrg();
  return useQuery({ queryKey: queryKeys.meetings(org), queryFn: getMeetings, enabled: !!org, staleTime: 60_000, refetchInterval: 30_000, retry: 2 });
}

export function useCalendarEvents(from: string, to: string) {
  const org = useOrg();
  return useQuery({
    queryKey: ["calendar-events", orgKey(org), from, to],
    queryFn: () => apiRequest<CalendarEvent[]>(`/meetings/calendar/events?from=${seg(from)}&to=${seg(to)}`),
    enabled: !!org,
    meta: { suppressErrorToast: true },
  });
}

export function useAvailability(userIds: string[], from: string | null, to: string | null) {
  const org = useOrg();
  const ids = [...userIds].sort();
  return useQuery({
    queryKey: ["meeting-availability", orgKey(org), ids, from, to],
    queryFn: () =>
      apiRequest<{ intervals: Array<{ userIds: string[] }> }>(
        `/meetings/calendar/availability?${ids.map((id) => "userIds=" + seg(id)).join("&")}&from=${seg(from!)}&to=${seg(to!)}`,
      ),
    enabled: !!org && !!from && !!to && ids.length > 0,
    staleTime: 30_000,
    retry: 1,
    meta: { suppressErrorToast: true },
  });
}

export function useRecordings(enabled: boolean) {
  const org = useOrg();
  return useQuery({
    queryKey: ["meeting-recordings", orgKey(org)],
    queryFn: () => apiRequest<RecordingFile[]>("/files?resourceType=meeting"),
    enabled: !!org && enabled,
    staleTime: 30_000,
  });
}

/** Members of the organisation as people for the picker and for names. */
export function usePeople() {
  const org = useOrg();
  return useQuery({
    queryKey: queryKeys.members(org),
    queryFn: () => getMembers(org!),
    enabled: !!org,
    staleTime: 60_000,
    select: (list): Person[] =>
      (list ?? []).map((m) => ({
        userId: m.userId,
        firstName: m.user?.firstName ?? null,
        lastName: m.user?.lastName ?? null,
        email: m.user?.email ?? null,
        roleName: m.role?.name ?? null,
      })),
  });
}

export function useRefreshMeetings() {
  const qc = useQueryClient();
  return () => {
    void qc.invalidateQueries({ queryKey: ["meetings"] });
    void qc.invalidateQueries({ queryKey: ["calendar-events"] });
  };
}
