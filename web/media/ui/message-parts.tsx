// Pieces the in-call chat and the guest's chat draw alike under a message: its reactions counted
// per emoji, the picker of the first few, and the copy button's short-lived tick.
import { Check, Copy } from "lucide-react";
import { useState } from "react";
import { copyText } from "@/native/clipboard";

function grouped(reactions: ReadonlyArray<{ emoji: string }> | undefined): Array<[string, number]> {
  const m = new Map<string, number>();
  for (const r of reactions ?? []) m.set(r.emoji, (m.get(r.emoji) ?? 0) + 1);
  return [...m];
}

export function ReactionCounts({ reactions, onReact }: { reactions: ReadonlyArray<{ emoji: string }> | undefined; onReact(emoji: string): void }) {
  if (!reactions?.length) return null;
  return (
    <div className="flex gap-1">
      {grouped(reactions).map(([e, n]) => (
        <button key={e} className="rounded-full bg-white/10 px-1.5 text-xs" onClick={() => onReact(e)}>
          {e} {n}
        </button>
      ))}
    </div>
  );
}

export function ReactionChoices({ choices, onPick }: { choices: readonly string[]; onPick(emoji: string): void }) {
  return (
    <div className="flex gap-1">
      {choices.map((e) => (
        <button key={e} onClick={() => onPick(e)}>
          {e}
        </button>
      ))}
    </div>
  );
}

export function CopyMessageButton({ text }: { text: string }) {
  const [copied, setCopied] = useState(false);
  const copy = async () => {
    await copyText(text);
    setCopied(true);
    setTimeout(() => setCopied(false), 1500);
  };
  return (
    <button aria-label="Copy message" onClick={() => void copy()}>
      {copied ? <Check size={12} /> : <Copy size={12} />}
    </button>
  );
}
