// One office document: header, the editor of its kind on the collaboration session, and the side
// panel. The last loaded copy of the record stands in when the service cannot be reached.
import { lazy, Suspense, useEffect, useMemo, useRef, useState, type ComponentType } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowLeft, Star } from "lucide-react";
import { apiRequest } from "@/api/client";
import { getMe } from "@/api/auth";
import { aiAllowed } from "@/api/permissions";
import { queryKeys } from "@/api/query";
import { isApiError } from "@/desktop/app-core";
import { persistedGet, persistedSet } from "@/native/db/persisted";
import { useHasPermission, useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { docPath, getDocument, keys, type OfficeDoc } from "../api";
import type { CollabSession } from "../collab/session";
import { statusText, useCollabSession, useSessionStatus } from "../collab/useSession";
import { KIND_LABEL, kindOf, rightsOf, ROLE_LABEL } from "../rules";
import { ConvertPrompts, deckConversions, sheetConversions, wordConversions, type ConvertTarget } from "../convert";
import type { SheetConversions } from "../sheet/index";
import type { SlidesConversions } from "../slides/index";
import { SidePanel } from "./SidePanel";

const WordEditor = lazy(() => import("../word/WordEditor"));
type Other = ComponentType<{ session: CollabSession; readOnly: boolean; title?: string; conversions?: SheetConversions | SlidesConversions }>;
// The spreadsheet and slides editors load only when present in this build.
const OTHER: Record<string, Other | null> = {
  sheet: lazyIfPresent(import.meta.glob<{ default: Other }>("../sheet/index.ts")),
  slides: lazyIfPresent(import.meta.glob<{ default: Other }>("../slides/index.ts")),
};
function lazyIfPresent(found: Record<string, () => Promise<{ default: Other }>>): Other | null {
  const load = Object.values(found)[0];
  return load ? (lazy(load) as unknown as Other) : null;
}

const recordKey = (id: string) => `office-record:${id}`;

/** The record, kept for the next time the service cannot be reached. */
function useDocumentRecord(id: string | null, organisationId: string | null) {
  return useQuery({
    queryKey: keys.document(id ?? ""),
    enabled: !!id && !!organisationId,
    retry: false,
    queryFn: async () => {
      try {
        const d = await getDocument(id!);
        persistedSet(recordKey(id!), d, { organisationId: organisationId! });
        return d;
      } catch (e) {
        const kept =
          isApiError(e) && e.status === 0
            ? await persistedGet<OfficeDoc>(recordKey(id!), { organisationId: organisationId! }).catch(() => undefined)
            : undefined;
        if (kept) return kept;
        throw e;
      }
    },
  });
}

export default function DocumentPage() {
  const id = useMainStore((s) => s.activeOfficeDocumentId);
  const orgId = useMainStore((s) => s.organisationId);
  const setView = useMainStore((s) => s.setActiveView);
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 }).data;
  const record = useDocumentRecord(id, orgId);
  const back = () => setView("office");
  if (!id || record.isError) {
    const missing = !id || (isApiError(record.error) && (record.error.status === 404 || record.error.status === 403));
    return (
      <div className="mx-auto mt-16 flex max-w-md flex-col items-center gap-3 text-center">
        <h2 className="text-lg font-semibold">{missing ? "Document not found" : "Failed to load document"}</h2>
        <Button onClick={back}>Back to Office</Button>
      </div>
    );
  }
  if (!record.data || !me) return <p className="p-6 text-sm text-text-muted">Loading document…</p>;
  return <DocumentView doc={record.data} me={me} orgId={orgId!} onBack={back} />;
}

function DocumentView({
  doc,
  me,
  orgId,
  onBack,
}: {
  doc: OfficeDoc;
  me: { id: string; firstName?: string | null; lastName?: string | null; email?: string };
  orgId: string;
  onBack(): void;
}) {
  const name = [me.firstName, me.lastName].filter(Boolean).join(" ") || me.email || "You";
  const [user] = useState(() => ({ id: me.id, name }));
  const { session, error } = useCollabSession(doc.id, user, orgId);
  const status = useSessionStatus(session);
  const qc = useQueryClient();
  const member = useMemberContext();
  const ai = useHasPermission("office.ai.use") && aiAllowed(member?.member, "workspaceAi");
  const rights = rightsOf(session?.role ?? doc.role);
  const [title, setTitle] = useState(doc.title);
  const [saving, setSaving] = useState(false);
  useEffect(() => setTitle(doc.title), [doc.title]);
  const refresh = () => qc.invalidateQueries({ queryKey: keys.document(doc.id) });
  // Imports and exports read the record as it is when they run.
  const latest = useRef(doc);
  latest.current = doc;
  const target = useMemo<ConvertTarget>(
    () => ({
      id: doc.id,
      title: () => latest.current.title,
      meta: () => latest.current.meta,
      changed: () => void qc.invalidateQueries({ queryKey: keys.document(doc.id) }),
    }),
    [doc.id, qc],
  );
  const sheetConv = useMemo(() => sheetConversions(target), [target]);
  const wordConv = useMemo(() => wordConversions(target), [target]);
  const deckConv = useMemo(() => deckConversions(target), [target]);
  const rename = () => {
    const t = title.trim().slice(0, 300);
    if (!t || t === doc.title) return setTitle(doc.title);
    apiRequest(docPath(doc.id), { method: "PATCH", body: { title: t } }).then(refresh, (e) => {
      errorToast(e);
      setTitle(doc.title);
    });
  };
  const star = () => apiRequest(docPath(doc.id, "/star"), { method: doc.starred ? "DELETE" : "POST" }).then(refresh, errorToast);
  const kind = kindOf(doc.kind);
  const Other = kind === "doc" ? null : OTHER[kind];
  const text = statusText(status.split("|")[0]!);
  return (
    <div className="flex h-full min-h-0 flex-col">
      <header className="flex items-center gap-2 border-b border-border px-3 py-2">
        <Button variant="ghost" size="icon" aria-label="Back" onClick={onBack}>
          <ArrowLeft size={16} />
        </Button>
        {rights.write ? (
          <input
            aria-label="Document title"
            maxLength={300}
            value={title}
            onChange={(e) => setTitle(e.target.value)}
            onBlur={rename}
            onKeyDown={(e) => e.key === "Enter" && (e.target as HTMLInputElement).blur()}
            className="min-w-0 flex-1 rounded-md bg-transparent px-1 text-lg font-semibold outline-none focus:ring-2 focus:ring-primary"
          />
        ) : (
          <h1 className="min-w-0 flex-1 truncate text-lg font-semibold">{doc.title}</h1>
        )}
        <span className="text-xs text-text-muted">{KIND_LABEL[kind]}</span>
        <span className="rounded bg-surface-elevated px-1.5 text-xs" data-testid="office-role">
          {ROLE_LABEL[session?.role ?? doc.role] ?? doc.role}
        </span>
        {text && (
          <span role="status" className="text-xs text-text-muted">
            {text}
          </span>
        )}
        {rights.write && (
          <Button size="sm" variant="secondary" onClick={() => setSaving(true)}>
            Save as template
          </Button>
        )}
        <Button variant="ghost" size="icon" aria-label={doc.starred ? "Remove star" : "Star"} aria-pressed={doc.starred} onClick={() => void star()}>
          <Star size={16} className={doc.starred ? "fill-amber-400 text-amber-400" : ""} />
        </Button>
      </header>
      <div className="flex min-h-0 flex-1">
        {error ? (
          <p role="alert" className="p-6 text-sm text-error-text">
            Could not connect to the collaborative session: {error}
          </p>
        ) : !session ? (
          <p className="p-6 text-sm text-text-muted">Connecting…</p>
        ) : kind === "doc" ? (
          <Suspense fallback={<p className="p-6 text-sm text-text-muted">Loading document…</p>}>
            <WordEditor
              session={session}
              readOnly={!session.canWrite}
              user={user}
              meta={doc.meta}
              aiAllowed={ai}
              conversions={wordConv}
              onMeta={(meta) => apiRequest(docPath(doc.id), { method: "PATCH", body: { meta } })}
            />
          </Suspense>
        ) : Other ? (
          <Suspense fallback={<p className="p-6 text-sm text-text-muted">Loading document…</p>}>
            <Other
              session={session}
              readOnly={!session.canWrite}
              title={doc.title}
              conversions={kind === "sheet" ? sheetConv : kind === "slides" ? deckConv : undefined}
            />
          </Suspense>
        ) : (
          <p className="p-6 text-sm text-text-muted">This editor is not available in this version.</p>
        )}
        <SidePanel doc={doc} role={session?.role ?? doc.role} meId={me.id} />
      </div>
      {saving && <SaveTemplate doc={doc} onClose={() => setSaving(false)} />}
      <ConvertPrompts />
    </div>
  );
}

function SaveTemplate({ doc, onClose }: { doc: OfficeDoc; onClose(): void }) {
  const [title, setTitle] = useState(`${doc.title} template`);
  const [category, setCategory] = useState("");
  const save = () =>
    apiRequest("/office/templates", {
      method: "POST",
      body: { kind: doc.kind, title: title.trim(), documentId: doc.id, category: category.trim() || undefined },
    }).then(() => {
      toast.success("Template saved");
      onClose();
    }, errorToast);
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Save as template">
      <div className="flex flex-col gap-3">
        <Field label="Template name" value={title} onChange={(e) => setTitle(e.target.value)} />
        <Field label="Category (optional)" value={category} onChange={(e) => setCategory(e.target.value)} />
        <Button disabled={!title.trim()} onClick={() => void save()}>
          Save template
        </Button>
      </div>
    </Dialog>
  );
}
