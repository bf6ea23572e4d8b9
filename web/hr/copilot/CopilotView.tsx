// The HR copilot: the daily brief and a question box answered by the service inside the caller's
// data scope. The conversation lives only in this page; everything is shown as text.
import { useEffect, useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Sparkles } from "lucide-react";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { usePermission } from "@/shell/member-context";
import { HrNoAccess, HrPageFrame } from "../kit/ui";
import { modelBadge, PROMPTS } from "./rules";

interface Brief {
  greeting: string;
  sections: Array<{ title: string; lines: string[] }>;
}
interface Message {
  role: "user" | "assistant";
  text: string;
  model?: string | null;
}

const messageOf = (e: unknown) => (e instanceof Error && e.message ? e.message : "Couldn't get an answer.");

function DailyBrief() {
  const org = useMainStore((s) => s.organisationId);
  const brief = useQuery({ queryKey: ["hrms", "ai-brief", orgKey(org)], queryFn: () => apiRequest<Brief>("/hrms/ai/brief"), staleTime: 5 * 60_000 });
  if (brief.isPending) return <Spinner />;
  if (brief.isError) return <p className="text-sm text-text-muted">Couldn&apos;t load your daily brief.</p>;
  return (
    <section data-testid="daily-brief" className="flex flex-col gap-3">
      <h2 className="text-lg font-semibold">{brief.data.greeting}</h2>
      <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3">
        {brief.data.sections.map((s) => (
          <div key={s.title} className="rounded-lg border border-border bg-surface p-4" data-testid="brief-section">
            <h3 className="mb-2 font-medium">{s.title}</h3>
            <ul className="list-disc pl-5 text-sm">
              {s.lines.map((l, i) => (
                <li key={i}>{l}</li>
              ))}
            </ul>
          </div>
        ))}
      </div>
    </section>
  );
}

function Conversation() {
  const [messages, setMessages] = useState<Message[]>([]);
  const [input, setInput] = useState("");
  const [waiting, setWaiting] = useState(false);
  const end = useRef<HTMLDivElement>(null);
  // Braces: scrolling may answer a promise, which React would take for a clean-up.
  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: "smooth", block: "end" });
  }, [messages, waiting]);
  async function ask(raw: string) {
    const question = raw.trim();
    if (!question || waiting) return;
    setMessages((m) => [...m, { role: "user", text: question }]);
    setInput("");
    setWaiting(true);
    try {
      const a = await apiRequest<{ answer: string; model: string }>("/hrms/ai/ask", { method: "POST", body: { question } });
      setMessages((m) => [...m, { role: "assistant", text: a.answer, model: a.model }]);
    } catch (e) {
      setMessages((m) => [...m, { role: "assistant", text: messageOf(e) }]);
    } finally {
      setWaiting(false);
    }
  }
  return (
    <section className="flex flex-col gap-3 rounded-lg border border-border p-4" aria-label="HR Copilot">
      <h2 className="flex items-center gap-2 font-semibold">
        <Sparkles size={16} /> HR Copilot
      </h2>
      {messages.length === 0 && (
        <div className="flex flex-col gap-2">
          <p className="text-sm text-text-muted">
            Ask about your leaves, who&apos;s absent, pending approvals, probation reviews, payroll — answers stay inside your data scope.
          </p>
          <div className="flex flex-wrap gap-2">
            {PROMPTS.map((p) => (
              <Button key={p} size="sm" variant="secondary" disabled={waiting} onClick={() => void ask(p)}>
                {p}
              </Button>
            ))}
          </div>
        </div>
      )}
      <div className="flex max-h-[50vh] flex-col gap-2 overflow-auto" data-testid="copilot-messages">
        {messages.map((m, i) => {
          const badge = m.role === "assistant" ? modelBadge(m.model) : null;
          return (
            <div
              key={i}
              data-testid="copilot-message"
              data-role={m.role}
              className={`max-w-[80%] whitespace-pre-wrap rounded-lg px-3 py-2 text-sm ${m.role === "user" ? "self-end bg-primary text-on-primary" : "self-start bg-surface-elevated"}`}
            >
              {m.text}
              {badge && (
                <span data-testid="model-badge" className="ml-2 rounded-full border border-border px-2 py-0.5 text-xs">
                  {badge}
                </span>
              )}
            </div>
          );
        })}
        {waiting && <div className="self-start text-sm text-text-muted">Thinking…</div>}
        <div ref={end} />
      </div>
      <form
        className="flex gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          void ask(input);
        }}
      >
        <Input aria-label="Ask an HR question…" placeholder="Ask an HR question…" value={input} disabled={waiting} onChange={(e) => setInput(e.target.value)} />
        <Button type="submit" disabled={waiting || !input.trim()}>
          Ask
        </Button>
      </form>
    </section>
  );
}

function Copilot() {
  return (
    <div className="flex flex-col gap-4" data-testid="hr-copilot">
      <DailyBrief />
      <Conversation />
    </div>
  );
}

/** The hub's `ai` tab. */
export default function CopilotTab() {
  const allowed = usePermission("hrms.ai.use");
  return allowed ? <Copilot /> : <HrNoAccess title="You don't have access to the HR copilot" text="The copilot requires the hrms.ai.use permission." />;
}

export function CopilotPage() {
  return (
    <HrPageFrame view="hr-copilot" title="HR Copilot">
      <CopilotTab />
    </HrPageFrame>
  );
}
