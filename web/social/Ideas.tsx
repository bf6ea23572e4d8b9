// Content ideas: kept by hand or generated with the assistant, and turned into drafts in Compose.
import { useState } from "react";
import { Check } from "lucide-react";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { mayAct } from "./access";
import { aiAssist, createIdea, createPost, markIdeaUsed, type Idea } from "./api";
import { ListState, cardClass, fieldClass } from "./bits";
import { useComposeHandoff } from "./handoff";
import { IDEAS_PROMPT, generatedText, ideaTitles } from "./ideas";
import { useIdeas, useRefresh } from "./queries";

export default function Ideas() {
  const member = useMemberContext()?.member;
  const ideas = useIdeas();
  const refresh = useRefresh();
  const setTab = useMainStore((s) => s.setSocialTab);
  const [title, setTitle] = useState("");
  const [notes, setNotes] = useState("");
  const [busy, setBusy] = useState(false);
  const mayCreate = mayAct(member, "social.idea.create");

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
  const save = () =>
    run(async () => {
      await createIdea({ title: title.trim(), notes: notes.trim() || undefined });
      toast.success("Idea saved");
      setTitle("");
      setNotes("");
    });
  const generate = () =>
    run(async () => {
      const text = await aiAssist({ kind: "ideas", prompt: IDEAS_PROMPT }).then(
        (reply) => (reply.status === "ok" ? (reply.text ?? "") : ""),
        () => "",
      );
      if (!text) return void toast.error("AI assistant unavailable");
      const titles = ideaTitles(text);
      for (const t of titles) await createIdea({ title: t, notes: "AI generated" });
      toast.success(generatedText(titles.length));
    });
  const draft = (i: Idea) =>
    run(async () => {
      const post = await createPost({ title: i.title, caption: i.notes?.trim() || i.title });
      toast.success("Draft created — continue in Compose");
      useComposeHandoff.getState().set(post);
      setTab("compose");
    });

  return (
    <div className="space-y-4">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-lg font-semibold">Content Ideas</h2>
        {mayCreate ? (
          <Button size="sm" variant="secondary" disabled={busy} onClick={() => void generate()}>
            Generate with AI
          </Button>
        ) : null}
      </header>
      {mayCreate ? (
        <form
          aria-label="New Idea"
          className={`${cardClass} flex flex-wrap items-end gap-2`}
          onSubmit={(e) => {
            e.preventDefault();
            void save();
          }}
        >
          <label className="flex min-w-48 flex-1 flex-col gap-1 text-sm">
            Title
            <input className={`${fieldClass} w-full`} value={title} onChange={(e) => setTitle(e.target.value)} />
          </label>
          <label className="flex min-w-48 flex-1 flex-col gap-1 text-sm">
            Notes
            <input className={`${fieldClass} w-full`} value={notes} onChange={(e) => setNotes(e.target.value)} />
          </label>
          <Button type="submit" size="sm" disabled={busy || !title.trim()}>
            New Idea
          </Button>
        </form>
      ) : null}
      <ListState
        loading={ideas.isLoading}
        error={ideas.error}
        isEmpty={(ideas.data ?? []).length === 0}
        empty="No ideas yet — add one manually or generate with AI."
      >
        <ul aria-label="Ideas" className="grid gap-3 md:grid-cols-2">
          {(ideas.data ?? []).map((i) => (
            <li key={i.id} className={`${cardClass} space-y-2`} data-idea-status={i.status}>
              <p className="font-medium">{i.title}</p>
              {i.notes ? <p className="text-sm text-text-secondary">{i.notes}</p> : null}
              <p className="text-xs text-text-muted">
                {formatDate(i.createdAt)}
                {i.status === "used" ? " · used" : ""}
              </p>
              <div className="flex gap-2">
                {mayAct(member, "social.post.create") ? (
                  <Button size="sm" variant="secondary" disabled={busy} onClick={() => void draft(i)}>
                    Create Draft
                  </Button>
                ) : null}
                {mayCreate && i.status !== "used" ? (
                  <Button
                    size="icon"
                    variant="ghost"
                    aria-label="Mark used"
                    disabled={busy}
                    onClick={() => void run(async () => void (await markIdeaUsed(i.id)))}
                  >
                    <Check size={16} />
                  </Button>
                ) : null}
              </div>
            </li>
          ))}
        </ul>
      </ListState>
    </div>
  );
}
