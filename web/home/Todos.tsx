// Personal todos: the member home's focus list and the administration home's quick list.
import { memo, useState } from "react";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { Check, Trash2 } from "lucide-react";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { useMainStore } from "@/store/main";
import { Input } from "@/ui/input";
import { LinkButton, QueryBody, Section } from "./Section";
import { today, useOrg, useTodos, type Todo } from "./queries";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { formatDate } from "@/ui/dates";

const due = (t: Todo) => (t.dueDate ? dayIn(new Date(t.dueDate), getDisplayTimeZone()) : null);
const byDue = (a: Todo, b: Todo) => (due(a) ?? "9999").localeCompare(due(b) ?? "9999");

function useTodoMutations() {
  const qc = useQueryClient();
  const key = ["todos", orgKey(useOrg())];
  const done = () => void qc.invalidateQueries({ queryKey: key });
  return {
    add: useMutation({ mutationFn: (title: string) => apiRequest("/todos", { method: "POST", body: { title } }), onSuccess: done }),
    toggle: useMutation({
      mutationFn: (t: Todo) => apiRequest(`/todos/${encodeURIComponent(t.id)}`, { method: "PATCH", body: { completed: !t.completed } }),
      onSuccess: done,
    }),
    remove: useMutation({ mutationFn: (t: Todo) => apiRequest(`/todos/${encodeURIComponent(t.id)}`, { method: "DELETE" }), onSuccess: done }),
  };
}

export const FocusToday = memo(function FocusToday() {
  const q = useTodos();
  const { toggle } = useTodoMutations();
  const day = today();
  return (
    <Section
      title="My Focus Today"
      testId="focus-today"
      action={<LinkButton onClick={() => useMainStore.getState().setActiveView("my-tasks")}>View All Tasks →</LinkButton>}
    >
      <QueryBody q={q} failure="Couldn't load your tasks.">
        {(list) => {
          if (list.length === 0) return <p className="text-sm text-text-muted">No tasks yet — you're all caught up.</p>;
          const doneCount = list.filter((t) => t.completed).length;
          const pct = Math.round((100 * doneCount) / list.length);
          const shown = [...list].sort((a, b) => Number(a.completed) - Number(b.completed) || byDue(a, b)).slice(0, 5);
          return (
            <div className="space-y-2 text-sm">
              <p>
                {doneCount} / {list.length}
              </p>
              <div className="h-2 rounded bg-surface-elevated">
                <div className="h-2 rounded bg-primary" style={{ width: `${pct}%` }} />
              </div>
              <ul className="space-y-1">
                {shown.map((t) => {
                  const d = due(t);
                  const tag = t.completed ? "Done" : !d ? "—" : d < day ? "Overdue" : d === day ? "Today" : formatDate(t.dueDate);
                  return (
                    <li key={t.id}>
                      <button type="button" onClick={() => toggle.mutate(t)} className="flex w-full justify-between gap-2 text-left">
                        <span className={t.completed ? "line-through text-text-muted" : ""}>{t.title}</span>
                        <span className="text-xs text-text-muted">{tag}</span>
                      </button>
                    </li>
                  );
                })}
              </ul>
            </div>
          );
        }}
      </QueryBody>
    </Section>
  );
});

export const MyTodos = memo(function MyTodos() {
  const q = useTodos();
  const { add, toggle, remove } = useTodoMutations();
  const [title, setTitle] = useState("");
  return (
    <Section
      title="My Todos"
      testId="my-todos"
      action={<LinkButton onClick={() => useMainStore.getState().setActiveView("hr-dashboard")}>View All</LinkButton>}
    >
      <form
        onSubmit={(e) => {
          e.preventDefault();
          if (!title.trim()) return;
          add.mutate(title.trim(), { onSuccess: () => setTitle("") });
        }}
      >
        <Input value={title} onChange={(e) => setTitle(e.target.value)} placeholder="Add a quick task…" aria-label="Add a quick task…" />
      </form>
      <div className="mt-2">
        <QueryBody q={q} failure="Couldn't load your todos.">
          {(list) => {
            const open = list
              .filter((t) => !t.completed)
              .sort(byDue)
              .slice(0, 5);
            if (open.length === 0) return <p className="text-sm text-text-muted">No open tasks. Great job!</p>;
            return (
              <ul className="space-y-1 text-sm">
                {open.map((t) => (
                  <li key={t.id} className="flex items-center gap-2">
                    <button
                      type="button"
                      aria-label="Mark done"
                      onClick={() => toggle.mutate(t)}
                      className="flex h-4 w-4 items-center justify-center rounded-full border border-border"
                    >
                      <Check size={10} className="opacity-0 hover:opacity-100" />
                    </button>
                    <span className="flex-1">{t.title}</span>
                    <button type="button" aria-label="Delete" onClick={() => remove.mutate(t)} className="text-text-muted hover:text-red-600">
                      <Trash2 size={14} />
                    </button>
                  </li>
                ))}
              </ul>
            );
          }}
        </QueryBody>
      </div>
    </Section>
  );
});
