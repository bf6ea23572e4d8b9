// A post's drawer, one of four by its status: details for any post; a published post's figures with
// "View on Platform" and "Create Similar"; a draft's edits (text, networks, campaign, tags, media)
// with "Schedule draft"; a scheduled post's edits, reschedule and cancel. Picked times are read in
// the zone the app shows times in, and that zone is sent.
import { useState } from "react";
import { getDisplayTimeZone } from "@/api/timezone";
import { openExternal } from "@/native/opener";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatDateTime } from "@/ui/dates";
import { mayAct } from "./access";
import { createPost, postStep, schedulePost, updatePost, type Post } from "./api";
import { NetworkBadge, StatusPill, cardClass, fieldClass } from "./bits";
import { attachedText, offeredPlatforms, pickMedia, scheduleInstant, scheduleZone, toggleNetwork, zoneLabel } from "./compose";
import { cleanTag, drawerEdits, drawerVariant, formOf, type DrawerForm } from "./drawer";
import { copyOf, displayTitle, network, platformsOf } from "./format";
import { drawerMetrics, livePostUrl, metricChange, type LatestWindows } from "./lists";
import { MediaGrid, Thumbnail } from "./MediaGrid";
import { useFilteredMedia } from "./MediaLibrary";
import { useAccounts, useCampaigns, useMedia, useMemberNames, useProviders, useRefresh } from "./queries";

/** How many media the read-only drawer shows. */
const SHOWN_MEDIA = 5;

export function PostDrawer({ post, latest, analytics, onClose }: { post: Post; latest: LatestWindows; analytics: boolean; onClose(): void }) {
  const member = useMemberContext()?.member;
  const refresh = useRefresh();
  const nameOf = useMemberNames();
  const setTab = useMainStore((s) => s.setSocialTab);
  const media = useMedia();
  const variant = drawerVariant(post.status);
  const v = post.versions?.[0] ?? {};
  const [form, setForm] = useState<DrawerForm>(() => formOf(post));
  const [when, setWhen] = useState("");
  const [busy, setBusy] = useState(false);
  const editable =
    (variant === "draft" && mayAct(member, "social.post.edit")) ||
    (variant === "scheduled" && mayAct(member, "social.post.edit") && mayAct(member, "social.team.manage"));
  // A scheduled post keeps its own zone; everything else uses the zone times are shown in.
  const zone = variant === "scheduled" ? post.timezone || scheduleZone(getDisplayTimeZone()) : scheduleZone(getDisplayTimeZone());
  const url = livePostUrl(post);
  const set = (p: Partial<DrawerForm>) => setForm((f) => ({ ...f, ...p }));
  const assets = new Map((media.data ?? []).map((a) => [a.id, a]));

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
      await refresh();
    }
  };
  // Nothing to save until something changed: a save makes a new version that needs approval again.
  const edits = drawerEdits(post, form);
  const save = () =>
    run(async () => {
      if (!edits) return;
      await updatePost(post.id, edits);
      toast.success(variant === "scheduled" ? "Saved — the post returned to Drafts for re-approval" : "Draft saved");
      onClose();
    });
  const schedule = () =>
    run(async () => {
      const at = scheduleInstant(when, zone);
      if (!at) return void toast.error("Pick a date & time first");
      if (variant === "draft") {
        // Only real edits are saved first: a save makes a new version, which needs a new approval.
        if (edits) await updatePost(post.id, edits);
        await schedulePost(post.id, at, zone);
        toast.success("Post scheduled");
      } else {
        await schedulePost(post.id, at, zone);
        toast.success("Post rescheduled");
      }
      onClose();
    });
  const similar = () =>
    run(async () => {
      await createPost(copyOf(post));
      toast.success("Created as a new draft");
      setTab("drafts");
    });
  const cancel = () =>
    run(async () => {
      await postStep(post.id, "cancel");
      toast.success("Schedule cancelled");
      onClose();
    });

  const figures = variant === "published" && analytics ? drawerMetrics(post, latest) : [];
  const shownMedia = (v.mediaAssetIds ?? []).slice(0, SHOWN_MEDIA).flatMap((id) => assets.get(id) ?? []);
  return (
    <aside
      aria-label="Post details"
      data-variant={variant}
      className={`${cardClass} fixed inset-y-0 right-0 z-40 w-[28rem] max-w-full space-y-3 overflow-auto shadow-xl`}
    >
      <header className="flex items-start justify-between gap-2">
        <h3 className="text-base font-semibold">{displayTitle(post)}</h3>
        <Button size="sm" variant="ghost" onClick={onClose}>
          Close
        </Button>
      </header>
      <div className="flex flex-wrap items-center gap-1">
        {platformsOf(post).map((n) => (
          <NetworkBadge key={n} provider={n} />
        ))}
        <StatusPill status={post.status} />
      </div>
      {post.scheduledAt ? (
        <p className="text-sm">
          {formatDateTime(post.scheduledAt, zone)} <span className="text-text-muted">{zoneLabel(zone)}</span>
        </p>
      ) : null}
      {editable ? (
        <DraftFields form={form} set={set} />
      ) : (
        <>
          <p className="whitespace-pre-wrap text-sm">{v.caption}</p>
          {v.hashtags?.length ? <p className="text-xs text-primary">{v.hashtags.map((h) => `#${h}`).join(" ")}</p> : null}
          {shownMedia.length ? (
            <ul aria-label="Media" className="flex gap-1">
              {shownMedia.map((a) => (
                <li key={a.id} className="h-14 w-20 overflow-hidden rounded bg-surface-elevated">
                  <Thumbnail asset={a} />
                </li>
              ))}
            </ul>
          ) : null}
        </>
      )}
      {v.linkUrl ? <p className="break-all text-xs">{v.linkUrl}</p> : null}
      {editable ? (
        <div className="space-y-1">
          {variant === "scheduled" ? (
            <p className="text-xs text-text-muted">
              Saving creates a new version — the post returns to Drafts and must be re-approved before it can be scheduled again.
            </p>
          ) : null}
          <Button size="sm" disabled={busy || !edits} onClick={() => void save()}>
            {variant === "draft" ? "Save Draft" : "Save"}
          </Button>
        </div>
      ) : null}
      {(variant === "draft" || variant === "scheduled") && mayAct(member, "social.post.schedule") ? (
        <div className="space-y-1">
          <div className="flex flex-wrap items-center gap-2">
            <input
              type="datetime-local"
              aria-label={variant === "draft" ? "Schedule time" : "New time"}
              className={fieldClass}
              value={when}
              onChange={(e) => setWhen(e.target.value)}
            />
            <span className="text-xs text-text-muted" data-testid="schedule-zone">
              {zoneLabel(zone)}
            </span>
          </div>
          <p className="text-xs text-text-muted">
            {variant === "draft"
              ? "Times use your organisation timezone. The post must be approved at its current version before it can be scheduled."
              : `Times use ${zoneLabel(zone)}. Approval stays bound to the current version — only the fire time changes.`}
          </p>
          <div className="flex gap-2">
            <Button size="sm" variant="secondary" disabled={busy || !when} onClick={() => void schedule()}>
              {variant === "draft" ? "Schedule draft" : "Reschedule post"}
            </Button>
            {variant === "scheduled" && mayAct(member, "social.post.cancel") ? (
              <Button size="sm" variant="ghost" disabled={busy} onClick={() => void cancel()}>
                Cancel schedule
              </Button>
            ) : null}
          </div>
        </div>
      ) : null}
      {figures.length ? (
        <dl className="grid grid-cols-3 gap-2 text-center" aria-label="Performance">
          {figures.map((f) => {
            const change = metricChange(post, f.metric, latest);
            return (
              <div key={f.metric} className="rounded-md bg-surface-elevated p-2" data-metric={f.metric}>
                <dt className="text-xs capitalize text-text-muted">{f.metric}</dt>
                <dd className="font-semibold">{f.value}</dd>
                {change ? <dd className="text-xs text-text-muted">{change}</dd> : null}
              </div>
            );
          })}
        </dl>
      ) : null}
      <ul className="space-y-1 text-sm" aria-label="Targets">
        {(post.targets ?? []).map((t) => (
          <li key={t.id}>
            {t.account?.displayName ?? t.provider} · <StatusPill status={t.status} />
            {t.lastError ? <div className="text-xs text-red-600 dark:text-red-400">{t.lastError}</div> : null}
          </li>
        ))}
      </ul>
      <p className="text-xs text-text-muted">
        {post.campaign ? `Campaign: ${post.campaign.name} · ` : ""}Created by {post.ownerId ? nameOf(post.ownerId) : "—"}
      </p>
      {post.approvals?.some((a) => a.comments?.length) ? (
        <section aria-label="Comments" className="space-y-1">
          <h4 className="text-sm font-semibold">Comments</h4>
          {post.approvals
            .flatMap((a) => a.comments ?? [])
            .map((c) => (
              <p key={c.id} className="text-sm">
                <span className="font-medium">{nameOf(c.authorId)}:</span> {c.body}
              </p>
            ))}
        </section>
      ) : null}
      {variant === "published" ? (
        <div className="flex flex-wrap gap-2">
          <Button
            size="sm"
            variant="secondary"
            disabled={!url}
            title={url ? undefined : "No live platform URL yet"}
            onClick={() => url && void openExternal(url)}
          >
            View on Platform
          </Button>
          {mayAct(member, "social.post.create") ? (
            <Button size="sm" variant="ghost" disabled={busy} onClick={() => void similar()}>
              Create Similar
            </Button>
          ) : null}
        </div>
      ) : null}
    </aside>
  );
}

/** The editable fields of the draft and scheduled drawers. */
function DraftFields({ form, set }: { form: DrawerForm; set(p: Partial<DrawerForm>): void }) {
  const accounts = useAccounts().data ?? [];
  const providers = useProviders().data ?? [];
  const campaigns = useCampaigns().data ?? [];
  const [tagText, setTagText] = useState("");
  const [picking, setPicking] = useState(false);
  const addTag = () => {
    const t = cleanTag(tagText);
    if (t && !form.hashtags.includes(t)) set({ hashtags: [...form.hashtags, t] });
    setTagText("");
  };
  return (
    <div className="space-y-3">
      <input aria-label="Title" className={`${fieldClass} w-full`} value={form.title} onChange={(e) => set({ title: e.target.value })} />
      <textarea aria-label="Caption" className={`${fieldClass} h-24 w-full py-2`} value={form.caption} onChange={(e) => set({ caption: e.target.value })} />
      <fieldset className="space-y-1">
        <legend className="text-xs font-medium text-text-secondary">Select platforms</legend>
        <div className="flex flex-wrap gap-1" aria-label="Networks">
          {offeredPlatforms(accounts, providers).map((p) => {
            const own = accounts.filter((a) => a.provider.toLowerCase() === p);
            const on = own.length > 0 && own.every((a) => form.accountIds.includes(a.id));
            return (
              <button
                key={p}
                type="button"
                aria-pressed={on}
                disabled={own.length === 0}
                onClick={() => set({ accountIds: toggleNetwork(form.accountIds, accounts, p) })}
                className={`rounded-full border px-2 py-0.5 text-xs disabled:opacity-40 ${on ? "border-primary bg-primary-subtle text-primary" : "border-border"}`}
              >
                {network(p).label}
              </button>
            );
          })}
        </div>
        <ul className="space-y-0.5">
          {accounts.map((a) => (
            <li key={a.id}>
              <label className="flex items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  checked={form.accountIds.includes(a.id)}
                  onChange={(e) => set({ accountIds: e.target.checked ? [...form.accountIds, a.id] : form.accountIds.filter((x) => x !== a.id) })}
                />
                {a.displayName} <span className="text-xs text-text-muted">{network(a.provider).label}</span>
              </label>
            </li>
          ))}
        </ul>
      </fieldset>
      <label className="flex flex-col gap-1 text-xs font-medium text-text-secondary">
        Campaign
        <select className={`${fieldClass} w-full`} value={form.campaignId} onChange={(e) => set({ campaignId: e.target.value })}>
          <option value="">None</option>
          {campaigns.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
      </label>
      <div className="flex flex-wrap items-center gap-1">
        {form.hashtags.map((t) => (
          <button
            key={t}
            type="button"
            className="rounded-full bg-surface-elevated px-2 text-xs"
            aria-label={`Remove #${t}`}
            onClick={() => set({ hashtags: form.hashtags.filter((x) => x !== t) })}
          >
            #{t}
          </button>
        ))}
        <input
          aria-label="+ Add Tag"
          placeholder="+ Add Tag"
          className={`${fieldClass} h-7 w-28`}
          value={tagText}
          onChange={(e) => setTagText(e.target.value)}
          onBlur={addTag}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              addTag();
            }
          }}
        />
      </div>
      <div className="space-y-1">
        <div className="flex items-center justify-between gap-2">
          <span className="text-xs text-text-muted">{attachedText(form.mediaAssetIds.length)}</span>
          <Button size="sm" variant="ghost" aria-expanded={picking} onClick={() => setPicking((x) => !x)}>
            {picking ? "Done" : "Choose media"}
          </Button>
        </div>
        {picking ? <Picker picked={form.mediaAssetIds} onPick={(id) => set({ mediaAssetIds: pickMedia(form.mediaAssetIds, id) })} /> : null}
      </div>
    </div>
  );
}

/** The library's picker: numbered in picking order, at most ten. */
function Picker({ picked, onPick }: { picked: string[]; onPick(id: string): void }) {
  const { list, toolbar } = useFilteredMedia();
  return (
    <div className="space-y-2 rounded-md border border-border p-2">
      {toolbar}
      <MediaGrid assets={list} picked={picked} onOpen={(a) => onPick(a.id)} />
    </div>
  );
}
