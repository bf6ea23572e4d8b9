// The mail view's reads and writes. Keys begin with "email" and the kind, and end with the
// organisation, so one invalidation of a kind refreshes it for every mailbox, folder and label.
import { useInfiniteQuery, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { apiRequest, downloadBinary } from "@/api/client";
import { orgKey } from "@/api/query";
import { useMainStore } from "@/store/main";
import { query } from "./rules";
import type { Draft, DraftBody, Label, Mailbox, Template, Thread, ThreadPage, UnreadMap } from "./types";

const seg = encodeURIComponent;
const quiet = { suppressErrorToast: true };
export const PAGE_SIZE = "50";

const useOrg = () => orgKey(useMainStore((s) => s.organisationId));

export function useMailboxes() {
  const O = useOrg();
  return useQuery({ queryKey: ["email", "mailboxes", O], queryFn: () => apiRequest<Mailbox[]>("/email/mailboxes"), refetchInterval: 60_000, meta: quiet });
}

export function useUnread() {
  const O = useOrg();
  return useQuery({ queryKey: ["email", "unread", O], queryFn: () => apiRequest<UnreadMap>("/email/mailboxes/unread"), refetchInterval: 30_000, meta: quiet });
}

export function useLabels(mailboxId: string | undefined) {
  const O = useOrg();
  return useQuery({
    queryKey: ["email", "labels", mailboxId, O],
    queryFn: () => apiRequest<Label[]>("/email/labels" + query({ mailboxId })),
    enabled: !!mailboxId,
    meta: quiet,
  });
}

export interface ListKey {
  mailboxId: string | undefined;
  folder: string;
  labelId: string | null;
  search: string;
}

export const threadsKey = (k: ListKey, O: string) => ["email", "threads", k.mailboxId, k.folder, k.labelId ?? "", k.search, O] as const;

export function useThreads(k: ListKey, enabled: boolean) {
  const O = useOrg();
  return useInfiniteQuery({
    queryKey: threadsKey(k, O),
    queryFn: ({ pageParam, signal }) =>
      apiRequest<ThreadPage>(
        k.search
          ? "/email/search" + query({ q: k.search, mailboxId: k.mailboxId, cursor: pageParam })
          : "/email/threads" + query({ mailboxId: k.mailboxId, folder: k.folder, labelId: k.labelId, take: PAGE_SIZE, cursor: pageParam }),
        { signal },
      ),
    initialPageParam: "" as string,
    getNextPageParam: (last) => last.nextCursor || undefined,
    enabled: enabled && !!k.mailboxId,
    refetchInterval: 30_000,
    meta: quiet,
  });
}

export function useThread(id: string | null) {
  const O = useOrg();
  return useQuery({
    queryKey: ["email", "thread", id, O],
    queryFn: () => apiRequest<Thread>(`/email/threads/${seg(id!)}`),
    enabled: !!id,
    refetchInterval: 30_000,
    meta: quiet,
  });
}

export function useDrafts(mailboxId: string | undefined) {
  const O = useOrg();
  return useQuery({
    queryKey: ["email", "drafts", mailboxId, O],
    queryFn: () => apiRequest<Draft[]>("/email/drafts" + query({ mailboxId })),
    enabled: !!mailboxId,
    meta: quiet,
  });
}

export function useDraftRows(folder: "drafts" | "scheduled", mailboxId: string | undefined) {
  const O = useOrg();
  return useQuery({
    queryKey: ["email", "draft-rows", folder, mailboxId, O],
    queryFn: () => apiRequest<Draft[]>((folder === "drafts" ? "/email/drafts" : "/email/drafts/scheduled") + query({ mailboxId })),
    enabled: !!mailboxId,
    refetchInterval: 30_000,
    meta: quiet,
  });
}

export function useTemplates(mailboxId: string | undefined) {
  const O = useOrg();
  return useQuery({
    queryKey: ["email", "templates", mailboxId, O],
    queryFn: () => apiRequest<Template[]>("/email/templates" + query({ mailboxId })),
    enabled: !!mailboxId,
    meta: quiet,
  });
}

const invalidate = (qc: QueryClient, kinds: string[]) => Promise.all(kinds.map((k) => qc.invalidateQueries({ queryKey: ["email", k] })));
export const afterThreadChange = (qc: QueryClient) => invalidate(qc, ["threads", "unread", "mailboxes"]);
export const afterDraftChange = (qc: QueryClient) => invalidate(qc, ["drafts", "draft-rows", "unread", "threads"]);
export const useEmailClient = () => useQueryClient();

const post = <T = unknown>(path: string, body: unknown = {}) => apiRequest<T>(path, { method: "POST", body });

export const mail = {
  sync: (mailboxId: string) => post(`/email/mailboxes/${seg(mailboxId)}/sync`),
  threadAction: (id: string, action: string) => post(`/email/threads/${seg(id)}/actions`, { action }),
  snooze: (id: string, until: string) => post(`/email/threads/${seg(id)}/snooze`, { until }),
  bulk: (action: string, ids: { threadIds: string[] } | { messageIds: string[] }) => post("/email/threads/bulk", { action, ...ids }),
  applyLabel: (threadIds: string[], labelIds: string[]) => post("/email/threads/labels", { threadIds, labelIds, remove: false }),
  createLabel: (mailboxId: string, name: string) => post<Label>("/email/labels" + query({ mailboxId }), { name }),
  createDraft: (body: DraftBody) => post<Draft>("/email/drafts", body),
  updateDraft: (id: string, body: DraftBody) => apiRequest<Draft>(`/email/drafts/${seg(id)}`, { method: "PATCH", body }),
  deleteDraft: (id: string) => apiRequest(`/email/drafts/${seg(id)}`, { method: "DELETE" }),
  send: (id: string, body: unknown) => post(`/email/drafts/${seg(id)}/send`, body),
  undoSend: (id: string) => post(`/email/drafts/${seg(id)}/undo-send`),
  drafts: (mailboxId: string, scheduled: boolean) => apiRequest<Draft[]>((scheduled ? "/email/drafts/scheduled" : "/email/drafts") + query({ mailboxId })),
  contacts: (q: string) => apiRequest<Array<{ name?: string | null; address: string }>>("/email/contacts" + query({ q })),
  saveTemplate: (mailboxId: string, name: string, bodyHtml: string) => post("/email/templates" + query({ mailboxId }), { name, subject: "", bodyHtml }),
  assist: (kind: string, threadId?: string, text?: string) => post<{ text: string }>("/email/ai/assist", { kind, threadId, text }),
};

// The attachment and export paths are the service's: the window's own origin serves no such path,
// and an HTML or SVG attachment opened there would run in the app's origin. They are fetched as
// bytes through the REST client's base instead.
export const attachmentPath = (messageId: string, attachmentId: string) => `/email/messages/${seg(messageId)}/attachments/${seg(attachmentId)}`;
export const exportPath = (messageId: string) => `/email/messages/${seg(messageId)}/export`;
/** The message's own attachment path as the mail's markup names it. */
export const ownAttachmentPrefix = (messageId: string) => `/api/email/messages/${seg(messageId)}/attachments/`;
export const fetchAttachment = (messageId: string, attachmentId: string) => downloadBinary(attachmentPath(messageId, attachmentId), "Download");
export const fetchExport = (messageId: string) => downloadBinary(exportPath(messageId), "Download");
