// "Create Post": content, platforms, media, schedule and review as freely chosen steps, the AI
// assistant beside them and a preview per network. The post is created on the first save and
// edited after; submitting, scheduling and publishing save first and act only when that worked.
import { useEffect, useMemo, useRef, useState } from "react";
import { Hash, Sparkles, Wand2 } from "lucide-react";
import { getDisplayTimeZone } from "@/api/timezone";
import { fetchPreviewBlob, useBlobUrl } from "@/files";
import { useMemberContext } from "@/shell/member-context";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatDateTime } from "@/ui/dates";
import { mayAct } from "./access";
import { aiAssist, createPost, postStep, schedulePost, updatePost, validatePost, type Account, type MediaAsset, type Post, type TargetCheck } from "./api";
import { Avatar, NetworkBadge, cardClass, fieldClass } from "./bits";
import {
  EMOJIS,
  EMPTY_DRAFT,
  EXAMPLE_PROMPT,
  POST_KINDS,
  STEPS,
  SUGGESTIONS,
  TEMPLATES,
  WAND_PROMPT,
  attachedText,
  captionLimit,
  captionRuns,
  checkLine,
  chipTitle,
  insertAt,
  offeredPlatforms,
  pickMedia,
  postBody,
  scheduleInstant,
  scheduleZone,
  toggleNetwork,
  zoneLabel,
  type Draft,
  type Step,
} from "./compose";
import { network, plural, statusText } from "./format";
import { useComposeHandoff } from "./handoff";
import { MediaGrid } from "./MediaGrid";
import { useAccounts, useCampaigns, useMedia, useOrganisationName, useProviders, useRefresh } from "./queries";
import { useFilteredMedia } from "./MediaLibrary";

function draftOf(p: Post): Draft {
  const v = p.versions?.[0] ?? {};
  return {
    ...EMPTY_DRAFT,
    title: p.title ?? "",
    notes: p.notes ?? "",
    caption: v.caption ?? "",
    linkUrl: v.linkUrl ?? "",
    mediaAssetIds: v.mediaAssetIds ?? [],
    accountIds: (p.targets ?? []).map((t) => t.accountId),
    campaignId: p.campaignId ?? "",
  };
}

function PreviewMedium({ asset }: { asset: MediaAsset }) {
  const img = useBlobUrl(`social-preview:${asset.fileId}`, (s) => fetchPreviewBlob(asset.fileId, "thumbnail", s));
  return img.url ? <img src={img.url} alt={asset.name} className="mt-2 max-h-64 w-full rounded-md object-cover" data-testid="preview-medium" /> : null;
}

/** One network's preview of the post as it would appear. */
export function Preview({
  provider,
  author,
  caption,
  linkUrl,
  medium,
}: {
  provider: string;
  author: string;
  caption: string;
  linkUrl: string;
  medium?: MediaAsset;
}) {
  const runs = useMemo(() => captionRuns(caption), [caption]);
  return (
    <article className="rounded-md border border-border bg-background p-3" data-testid="post-preview" data-provider={provider}>
      <header className="flex items-center gap-2">
        <Avatar name={author} size={28} />
        <div>
          <p className="text-sm font-medium">{author}</p>
          <p className="text-xs text-text-muted">Just now · {network(provider).label}</p>
        </div>
      </header>
      <p className="mt-2 whitespace-pre-wrap break-words text-sm" data-testid="preview-caption">
        {caption
          ? runs.map((r, i) =>
              r.tag ? (
                <span key={i} className="text-primary">
                  {r.text}
                </span>
              ) : (
                r.text
              ),
            )
          : "Your caption appears here…"}
      </p>
      {linkUrl ? <p className="mt-1 truncate text-xs text-primary">{linkUrl}</p> : null}
      {medium ? <PreviewMedium asset={medium} /> : null}
    </article>
  );
}

export default function Composer() {
  const member = useMemberContext()?.member;
  const may = (p: string) => mayAct(member, p);
  const refresh = useRefresh();
  const accountsQ = useAccounts();
  const providersQ = useProviders();
  const campaigns = useCampaigns();
  const media = useMedia();
  const orgName = useOrganisationName();
  const handoff = useComposeHandoff();
  const [step, setStep] = useState<Step>("Content");
  const [kind, setKind] = useState<string>(POST_KINDS[0]);
  const [saved, setSaved] = useState<Post | null>(() => handoff.post);
  const [draft, setDraft] = useState<Draft>(() => (handoff.post ? draftOf(handoff.post) : EMPTY_DRAFT));
  const [prompt, setPrompt] = useState("");
  const [busy, setBusy] = useState(false);
  const [checks, setChecks] = useState<TargetCheck[] | null>(null);
  const [previewTab, setPreviewTab] = useState<string | null>(null);
  const [templatesOpen, setTemplatesOpen] = useState(false);
  const caption = useRef<HTMLTextAreaElement>(null);
  const picker = useFilteredMedia();
  // The draft handed over is taken once.
  useEffect(() => {
    if (useComposeHandoff.getState().post) useComposeHandoff.getState().set(null);
  }, []);

  const accounts: Account[] = accountsQ.data ?? [];
  const offered = offeredPlatforms(accounts, providersQ.data ?? []);
  const limit = captionLimit(accounts, draft.accountIds);
  const chosen = accounts.filter((a) => draft.accountIds.includes(a.id));
  const networks = [...new Set(chosen.map((a) => a.provider.toLowerCase()))];
  const zone = scheduleZone(getDisplayTimeZone());
  const set = (p: Partial<Draft>) => setDraft((d) => ({ ...d, ...p }));
  const assets = media.data ?? [];
  const firstMedium = assets.find((a) => a.id === draft.mediaAssetIds[0]);
  const tab = previewTab && networks.includes(previewTab) ? previewTab : (networks[0] ?? "facebook");

  const insert = (text: string) => {
    const el = caption.current;
    const start = el?.selectionStart ?? draft.caption.length;
    const end = el?.selectionEnd ?? draft.caption.length;
    const next = insertAt(draft.caption, start, end, text);
    set({ caption: next.value });
    requestAnimationFrame(() => {
      el?.focus();
      el?.setSelectionRange(next.cursor, next.cursor);
    });
  };

  /** POST the first time, PATCH afterwards; the saved post, or null when the save failed. */
  const save = async (quiet = false): Promise<Post | null> => {
    try {
      const body = postBody(draft, zone);
      const post = saved ? await updatePost(saved.id, body) : await createPost(body);
      setSaved(post);
      if (!quiet) toast.success("Draft saved");
      return post;
    } catch (e) {
      errorToast(e);
      return null;
    }
  };
  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } finally {
      setBusy(false);
      await refresh();
    }
  };
  const then = async (act: (p: Post) => Promise<Post>, done: string) => {
    const p = await save(true);
    if (!p) return;
    try {
      setSaved(await act(p));
      toast.success(done);
    } catch (e) {
      errorToast(e);
    }
  };
  const schedule = () => {
    const at = scheduleInstant(draft.scheduleLocal, zone);
    if (!at) {
      setStep("Schedule");
      toast.error("Pick a date & time on the Schedule step first");
      return;
    }
    void run(() => then((p) => schedulePost(p.id, at, zone), "Post scheduled"));
  };
  const validate = () =>
    run(async () => {
      const p = await save(true);
      if (!p) return;
      try {
        setChecks(await validatePost(p.id));
      } catch (e) {
        errorToast(e);
      }
    });
  const assist = (kindOf: "caption" | "rephrase", text: string) =>
    run(async () => {
      if (kindOf === "rephrase" && !draft.caption.trim()) {
        toast.error("Write a caption first to rephrase");
        return;
      }
      try {
        const reply = await aiAssist(
          kindOf === "rephrase"
            ? { kind: "rephrase", prompt: draft.caption }
            : { kind: "caption", prompt: text, context: draft.caption || undefined, provider: networks[0] },
        );
        if (reply.status === "ok" && reply.text) {
          set({ caption: reply.text });
          toast.success("Caption generated");
        } else toast.error("AI assistant unavailable");
      } catch {
        toast.error("AI assistant unavailable");
      }
    });

  const stepBody: Record<Step, React.ReactNode> = {
    Content: (
      <div className="space-y-3">
        <div role="radiogroup" aria-label="Post type" className="flex gap-2">
          {POST_KINDS.map((k) => (
            <button
              key={k}
              type="button"
              role="radio"
              aria-checked={kind === k}
              onClick={() => setKind(k)}
              className={`rounded-full px-3 py-1 text-xs ${kind === k ? "bg-primary text-on-primary" : "bg-surface-elevated"}`}
            >
              {k}
            </button>
          ))}
        </div>
        <input
          aria-label="Title"
          placeholder="Internal title (optional)"
          className={`${fieldClass} w-full`}
          value={draft.title}
          onChange={(e) => set({ title: e.target.value })}
        />
        <div className="rounded-md border border-border">
          <div className="flex flex-wrap items-center gap-1 border-b border-border p-1">
            {EMOJIS.map((e) => (
              <button key={e} type="button" aria-label={`Insert ${e}`} className="rounded px-1 hover:bg-surface-elevated" onClick={() => insert(e)}>
                {e}
              </button>
            ))}
            <button type="button" aria-label="Insert hashtag" className="rounded px-1 hover:bg-surface-elevated" onClick={() => insert("#")}>
              <Hash size={14} />
            </button>
            <button type="button" aria-label="Insert variable" className="rounded px-1 text-xs hover:bg-surface-elevated" onClick={() => insert("{variable}")}>
              {"{x}"}
            </button>
            <span className="flex-1" />
            <button
              type="button"
              aria-label="Write with AI"
              className="rounded p-1 hover:bg-surface-elevated"
              disabled={busy}
              onClick={() => void assist("caption", draft.caption.trim() ? prompt : WAND_PROMPT)}
            >
              <Wand2 size={14} />
            </button>
          </div>
          <textarea
            ref={caption}
            aria-label="Caption"
            rows={7}
            className="w-full resize-y bg-background p-2 text-sm outline-none"
            placeholder="What would you like to share?"
            value={draft.caption}
            onChange={(e) => set({ caption: e.target.value })}
          />
          <p className={`px-2 pb-1 text-right text-xs ${draft.caption.length > limit ? "text-red-600" : "text-text-muted"}`} data-testid="caption-counter">
            {draft.caption.length}/{limit}
          </p>
        </div>
        <div className="relative flex gap-2">
          <Button size="sm" variant="secondary" aria-expanded={templatesOpen} onClick={() => setTemplatesOpen((o) => !o)}>
            Load Template
          </Button>
          {templatesOpen ? (
            <ul role="menu" className="absolute left-0 top-9 z-10 w-56 rounded-md border border-border bg-surface p-1 shadow-lg">
              {TEMPLATES.map((t) => (
                <li key={t.name}>
                  <button
                    type="button"
                    role="menuitem"
                    className="w-full rounded px-2 py-1 text-left text-sm hover:bg-surface-elevated"
                    onClick={() => {
                      set({ caption: t.caption });
                      setTemplatesOpen(false);
                    }}
                  >
                    {t.name}
                  </button>
                </li>
              ))}
            </ul>
          ) : null}
          <Button size="sm" variant="ghost" onClick={() => set({ caption: "", linkUrl: "", mediaAssetIds: [], accountIds: [] })}>
            Clear All
          </Button>
        </div>
      </div>
    ),
    Platforms: (
      <div className="space-y-3">
        {offered.map((p) => {
          const own = accounts.filter((a) => a.provider.toLowerCase() === p);
          return (
            <div key={p} className="space-y-1">
              <p className="text-sm font-medium">{network(p).label}</p>
              {own.map((a) => (
                <label key={a.id} className="flex items-center gap-2 rounded-md px-2 py-1 text-sm hover:bg-surface-elevated">
                  <input
                    type="checkbox"
                    checked={draft.accountIds.includes(a.id)}
                    onChange={(e) => set({ accountIds: e.target.checked ? [...draft.accountIds, a.id] : draft.accountIds.filter((x) => x !== a.id) })}
                  />
                  <Avatar name={a.displayName} size={22} />
                  <span className="flex-1">{a.displayName}</span>
                  <span
                    aria-label={a.status === "active" ? "active" : statusText(a.status)}
                    className={`h-2 w-2 rounded-full ${a.status === "active" ? "bg-green-500" : "bg-amber-500"}`}
                  />
                </label>
              ))}
              {own.length === 0 ? <p className="px-2 text-xs text-text-muted">No account connected.</p> : null}
            </div>
          );
        })}
        <label className="flex flex-col gap-1 text-sm">
          Campaign
          <select className={`${fieldClass} w-full`} value={draft.campaignId} onChange={(e) => set({ campaignId: e.target.value })}>
            <option value="">None</option>
            {(campaigns.data ?? []).map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </select>
        </label>
      </div>
    ),
    Media: (
      <div className="space-y-3">
        <p className="text-sm text-text-muted">{attachedText(draft.mediaAssetIds.length)}</p>
        {picker.toolbar}
        <MediaGrid assets={picker.list} picked={draft.mediaAssetIds} onOpen={(a) => set({ mediaAssetIds: pickMedia(draft.mediaAssetIds, a.id) })} />
        {draft.mediaAssetIds.length ? (
          <input
            aria-label="Link"
            placeholder="https://"
            className={`${fieldClass} w-full`}
            value={draft.linkUrl}
            onChange={(e) => set({ linkUrl: e.target.value })}
          />
        ) : null}
      </div>
    ),
    Schedule: (
      <div className="space-y-3">
        <label className="flex flex-col gap-1 text-sm">
          Date & time
          <input
            type="datetime-local"
            aria-label="Date & time"
            className={`${fieldClass} w-64`}
            value={draft.scheduleLocal}
            onChange={(e) => set({ scheduleLocal: e.target.value })}
          />
        </label>
        <p className="text-xs text-text-muted" data-testid="schedule-zone">
          {zoneLabel(zone)}
        </p>
        <p className="text-sm text-text-secondary">Times use your organisation timezone. Approval must be granted before scheduling (if required).</p>
        {saved ? (
          <p className="text-sm" data-testid="draft-state">
            Draft saved · status {statusText(saved.status)} · v{saved.currentVersion}
          </p>
        ) : null}
      </div>
    ),
    Review: (
      <div className="space-y-3 text-sm">
        <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
          <dt className="text-text-muted">Type</dt>
          <dd>{kind}</dd>
          <dt className="text-text-muted">Accounts</dt>
          <dd>{chosen.map((a) => `${a.displayName} (${network(a.provider).label})`).join(", ") || "None"}</dd>
          <dt className="text-text-muted">Media</dt>
          <dd>{draft.mediaAssetIds.length}</dd>
          <dt className="text-text-muted">Schedule</dt>
          <dd>{scheduleInstant(draft.scheduleLocal, zone) ? formatDateTime(scheduleInstant(draft.scheduleLocal, zone)!, zone) : "Not set"}</dd>
        </dl>
        <Button size="sm" variant="secondary" disabled={busy} onClick={() => void validate()}>
          Validate targets
        </Button>
        {checks ? (
          <ul aria-label="Validation" className="space-y-1">
            {checks.map((c) => (
              <li key={c.targetId} className={c.ok ? "text-green-700 dark:text-green-400" : "text-red-600"}>
                {checkLine(c)}
              </li>
            ))}
          </ul>
        ) : null}
      </div>
    ),
  };

  return (
    <div className="space-y-4">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-lg font-semibold">Create Post</h2>
        <div className="flex flex-wrap gap-2">
          <Button
            size="sm"
            variant="secondary"
            disabled={busy || !may(saved ? "social.post.edit" : "social.post.create")}
            onClick={() => void run(async () => void (await save()))}
          >
            {saved ? "Save Draft" : "Save as Draft"}
          </Button>
          {may("social.post.submit") ? (
            <Button size="sm" disabled={busy} onClick={() => void run(() => then((p) => postStep(p.id, "submit"), "Submitted for approval"))}>
              Submit for Approval
            </Button>
          ) : null}
          {may("social.post.schedule") ? (
            <Button size="sm" variant="secondary" disabled={busy} onClick={schedule}>
              Schedule
            </Button>
          ) : null}
          {may("social.post.publish") ? (
            <Button size="sm" variant="secondary" disabled={busy} onClick={() => void run(() => then((p) => postStep(p.id, "publish"), "Post publishing"))}>
              Publish Now
            </Button>
          ) : null}
        </div>
      </header>
      <div className="flex flex-wrap gap-2" aria-label="Platforms">
        {offered.map((p) => {
          const own = accounts.filter((a) => a.provider.toLowerCase() === p);
          const on = own.length > 0 && own.every((a) => draft.accountIds.includes(a.id));
          return (
            <button
              key={p}
              type="button"
              aria-pressed={on}
              disabled={own.length === 0}
              title={chipTitle(p, own.length > 0)}
              onClick={() => set({ accountIds: toggleNetwork(draft.accountIds, accounts, p) })}
              className={`inline-flex items-center gap-1 rounded-full border px-3 py-1 text-xs disabled:opacity-40 ${on ? "border-primary bg-primary-subtle text-primary" : "border-border"}`}
            >
              <span aria-hidden className="h-2 w-2 rounded-full ring-1 ring-border" style={{ background: network(p).colour }} />
              {network(p).label}
            </button>
          );
        })}
        <span className="self-center text-xs text-text-muted">{plural(draft.accountIds.length, "account")} selected</span>
      </div>
      <div className="grid gap-4 xl:grid-cols-[minmax(0,1fr)_20rem]">
        <div className={`${cardClass} space-y-4`}>
          <div role="tablist" aria-label="Steps" className="flex flex-wrap gap-1 border-b border-border">
            {STEPS.map((s, i) => (
              <button
                key={s}
                type="button"
                role="tab"
                aria-selected={step === s}
                onClick={() => setStep(s)}
                className={`-mb-px border-b-2 px-3 py-2 text-sm ${step === s ? "border-primary font-medium text-primary" : "border-transparent text-text-secondary hover:text-text"}`}
              >
                {i + 1}. {s}
              </button>
            ))}
          </div>
          <div role="tabpanel" aria-label={step}>
            {stepBody[step]}
          </div>
        </div>
        <aside className="space-y-4">
          <section aria-label="AI assistant" className={`${cardClass} space-y-2`}>
            <h3 className="flex items-center gap-1 font-medium">
              <Sparkles size={14} aria-hidden /> AI Assistant
            </h3>
            <textarea
              aria-label="AI prompt"
              rows={3}
              className="w-full rounded-md border border-border bg-background p-2 text-sm"
              placeholder="Describe the post you want"
              value={prompt}
              onChange={(e) => setPrompt(e.target.value)}
            />
            <div className="flex flex-wrap gap-1">
              {SUGGESTIONS.map((s) => (
                <button key={s} type="button" className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs" onClick={() => setPrompt(s)}>
                  {s}
                </button>
              ))}
            </div>
            <div className="flex flex-wrap gap-2">
              <Button size="sm" disabled={busy || !prompt.trim()} onClick={() => void assist("caption", prompt)}>
                Generate Caption
              </Button>
              <Button size="sm" variant="secondary" disabled={busy} onClick={() => void assist("rephrase", "")}>
                Rephrase my content
              </Button>
              <Button size="sm" variant="ghost" onClick={() => setPrompt(EXAMPLE_PROMPT)}>
                Try Example
              </Button>
            </div>
          </section>
          <section aria-label="Preview" className={`${cardClass} space-y-2`}>
            <h3 className="font-medium">Preview</h3>
            <div role="tablist" aria-label="Preview networks" className="flex flex-wrap gap-1">
              {(networks.length ? networks : [tab]).map((n) => (
                <button
                  key={n}
                  type="button"
                  role="tab"
                  aria-selected={tab === n}
                  onClick={() => setPreviewTab(n)}
                  className={`rounded-full px-2 py-0.5 text-xs ${tab === n ? "bg-primary text-on-primary" : "bg-surface-elevated"}`}
                >
                  {network(n).label}
                </button>
              ))}
            </div>
            <Preview provider={tab} author={orgName || "Corvanta"} caption={draft.caption} linkUrl={draft.linkUrl} medium={firstMedium} />
            {networks.length ? (
              <div className="flex flex-wrap gap-1">
                {networks.map((n) => (
                  <NetworkBadge key={n} provider={n} />
                ))}
              </div>
            ) : null}
          </section>
        </aside>
      </div>
    </div>
  );
}
