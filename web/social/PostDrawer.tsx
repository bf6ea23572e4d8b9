// A post's drawer: its details for every list, the published figures with "View on Platform" and
// "Create Similar", a draft's edits with "Schedule draft", a scheduled post's reschedule and cancel.
// Picked times are read in the zone the app shows times in, and that zone is sent.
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
import { scheduleInstant, scheduleZone, zoneLabel } from "./compose";
import { copyOf, displayTitle, platformsOf } from "./format";
import { drawerMetrics, livePostUrl, metricChange, type LatestWindows, type ListKind } from "./lists";
import { useMemberNames, useRefresh } from "./queries";

/** A tag as typed: trimmed, without a leading "#"; empty when nothing is left. */
export const cleanTag = (t: string) => t.trim().replace(/^#+/, "").trim();

export function PostDrawer({
  post,
  kind,
  latest,
  analytics,
  onClose,
}: {
  post: Post;
  kind: ListKind;
  latest: LatestWindows;
  analytics: boolean;
  onClose(): void;
}) {
  const member = useMemberContext()?.member;
  const refresh = useRefresh();
  const nameOf = useMemberNames();
  const setTab = useMainStore((s) => s.setSocialTab);
  const v = post.versions?.[0] ?? {};
  const [title, setTitle] = useState(post.title ?? "");
  const [caption, setCaption] = useState(v.caption ?? "");
  const [tags, setTags] = useState<string[]>(v.hashtags ?? []);
  const [tagText, setTagText] = useState("");
  const [when, setWhen] = useState("");
  const [busy, setBusy] = useState(false);
  const isPublished = post.status === "published" || post.status === "partially_failed";
  const editable =
    (post.status === "draft" && mayAct(member, "social.post.edit")) ||
    (post.status === "scheduled" && mayAct(member, "social.post.edit") && mayAct(member, "social.team.manage"));
  // A scheduled post keeps its own zone; everything else uses the zone times are shown in.
  const zone = post.status === "scheduled" ? post.timezone || scheduleZone(getDisplayTimeZone()) : scheduleZone(getDisplayTimeZone());
  const url = livePostUrl(post);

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
  const addTag = () => {
    const t = cleanTag(tagText);
    if (t && !tags.includes(t)) setTags([...tags, t]);
    setTagText("");
  };
  const edits = () => ({ title: title.trim() || undefined, caption, hashtags: tags });
  const save = () =>
    run(async () => {
      await updatePost(post.id, edits());
      toast.success(post.status === "scheduled" ? "Saved — the post returned to Drafts for re-approval" : "Draft saved");
      onClose();
    });
  const schedule = () =>
    run(async () => {
      const at = scheduleInstant(when, zone);
      if (!at) return void toast.error("Pick a date & time first");
      if (post.status === "draft") {
        await updatePost(post.id, edits());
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

  const figures = isPublished && analytics ? drawerMetrics(post, latest) : [];
  return (
    <aside aria-label="Post details" className={`${cardClass} fixed inset-y-0 right-0 z-40 w-[26rem] max-w-full space-y-3 overflow-auto shadow-xl`}>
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
        <div className="space-y-2">
          <input aria-label="Title" className={`${fieldClass} w-full`} value={title} onChange={(e) => setTitle(e.target.value)} />
          <textarea aria-label="Caption" className={`${fieldClass} h-24 w-full py-2`} value={caption} onChange={(e) => setCaption(e.target.value)} />
          <div className="flex flex-wrap items-center gap-1">
            {tags.map((t) => (
              <button
                key={t}
                type="button"
                className="rounded-full bg-surface-elevated px-2 text-xs"
                aria-label={`Remove #${t}`}
                onClick={() => setTags(tags.filter((x) => x !== t))}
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
          {post.status === "scheduled" ? (
            <p className="text-xs text-text-muted">
              Saving creates a new version — the post returns to Drafts and must be re-approved before it can be scheduled again.
            </p>
          ) : null}
          <Button size="sm" disabled={busy} onClick={() => void save()}>
            {post.status === "draft" ? "Save Draft" : "Save"}
          </Button>
        </div>
      ) : (
        <>
          <p className="whitespace-pre-wrap text-sm">{v.caption}</p>
          {v.hashtags?.length ? <p className="text-xs text-primary">{v.hashtags.map((h) => `#${h}`).join(" ")}</p> : null}
        </>
      )}
      {v.linkUrl ? <p className="break-all text-xs">{v.linkUrl}</p> : null}
      {(post.status === "draft" || post.status === "scheduled") && mayAct(member, "social.post.schedule") ? (
        <div className="space-y-1">
          <input
            type="datetime-local"
            aria-label={post.status === "draft" ? "Schedule time" : "New time"}
            className={fieldClass}
            value={when}
            onChange={(e) => setWhen(e.target.value)}
          />
          <p className="text-xs text-text-muted">
            {post.status === "draft"
              ? "Times use your organisation timezone. The post must be approved at its current version before it can be scheduled."
              : `Times use ${zoneLabel(zone)}. Approval stays bound to the current version — only the fire time changes.`}
          </p>
          <div className="flex gap-2">
            <Button size="sm" variant="secondary" disabled={busy || !when} onClick={() => void schedule()}>
              {post.status === "draft" ? "Schedule draft" : "Reschedule post"}
            </Button>
            {post.status === "scheduled" && mayAct(member, "social.post.cancel") ? (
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
            const change = kind === "published" ? metricChange(post, f.metric, latest) : null;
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
            {t.lastError ? <div className="text-xs text-red-600">{t.lastError}</div> : null}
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
      {isPublished ? (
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
