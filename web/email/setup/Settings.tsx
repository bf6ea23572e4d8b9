// "Signatures & Rules" for the current mailbox: signatures (listed by name — their HTML is never
// shown here), filter rules and who else may use the mailbox.
import { useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Trash2 } from "lucide-react";
import { getMembers } from "@/api/members";
import { orgKey } from "@/api/query";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import type { Mailbox } from "../types";
import { refresh, setup, useGrants, useRules, useSignatures } from "./api";
import { Muted, Section, TextField, selectClass } from "./parts";
import { conditionText, grantCandidates, memberName, ruleBody } from "./rules";
import { RULE_ACTIONS, type RuleAction } from "./types";

const LEVELS = ["read", "send", "manage"] as const;
export const GRANT_FAILED = "Couldn't grant access — the member may no longer be in this organisation.";

const IconButton = ({ label, onClick }: { label: string; onClick: () => void }) => (
  <button type="button" aria-label={label} title={label} className="rounded p-1 text-text-muted hover:bg-surface-elevated hover:text-text" onClick={onClick}>
    <Trash2 size={14} />
  </button>
);

function Signatures({ mailbox }: { mailbox: Mailbox }) {
  const qc = useQueryClient();
  const list = useSignatures(mailbox.id);
  const [name, setName] = useState("");
  const [html, setHtml] = useState("");
  const after = () => void refresh(qc, "signatures");
  const sigs = list.data ?? [];
  return (
    <Section title="Signatures">
      <ul className="mb-3 divide-y divide-border">
        {sigs.map((s) => (
          <li key={s.id} data-testid="signature-row" className="flex items-center justify-between py-1.5 text-sm">
            <span>
              {s.name}
              {s.isDefault ? <span className="ml-2 rounded bg-surface-elevated px-1.5 text-xs text-text-secondary">default</span> : null}
            </span>
            <IconButton
              label={`Delete signature ${s.name}`}
              onClick={() =>
                void setup
                  .deleteSignature(s.id)
                  .catch(() => {})
                  .then(after)
              }
            />
          </li>
        ))}
      </ul>
      <form
        className="flex flex-col gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          void setup
            .addSignature(mailbox.id, name.trim() || "Signature", html, sigs.length === 0)
            .then(() => (setName(""), setHtml("")))
            .catch(() => {})
            .then(after);
        }}
      >
        <TextField label="Signature name" placeholder="Signature" value={name} onChange={(e) => setName(e.target.value)} />
        <label className="flex flex-col gap-1 text-xs text-text-muted">
          Signature HTML
          <textarea
            aria-label="Signature HTML"
            rows={3}
            className="rounded-md border border-border bg-background px-2 py-1 font-mono text-xs text-text"
            value={html}
            onChange={(e) => setHtml(e.target.value)}
          />
        </label>
        <div>
          <Button type="submit" size="sm">
            Add signature
          </Button>
        </div>
      </form>
    </Section>
  );
}

function Rules({ mailbox }: { mailbox: Mailbox }) {
  const qc = useQueryClient();
  const list = useRules(mailbox.id);
  const [f, setF] = useState({ name: "", from: "", subject: "", action: "archive" as RuleAction });
  const after = () => void refresh(qc, "rules");
  const rules = list.data ?? [];
  return (
    <Section title="Filter rules">
      <Muted>Applied to new incoming mail in this mailbox.</Muted>
      <ul className="my-3 divide-y divide-border">
        {rules.map((r) => (
          <li key={r.id} data-testid="rule-row" className="flex items-center gap-2 py-1.5 text-sm">
            <span className="font-medium">{r.name}</span>
            <span className="min-w-0 flex-1 truncate text-xs text-text-muted">{conditionText(r.conditions)}</span>
            <label className="flex items-center gap-1 text-xs">
              <input
                type="checkbox"
                role="switch"
                aria-label={`Rule ${r.name} on`}
                checked={r.enabled}
                onChange={(e) =>
                  void setup
                    .toggleRule(r.id, e.target.checked)
                    .catch(() => {})
                    .then(after)
                }
              />
              on
            </label>
            <IconButton
              label={`Delete rule ${r.name}`}
              onClick={() =>
                void setup
                  .deleteRule(r.id)
                  .catch(() => {})
                  .then(after)
              }
            />
          </li>
        ))}
      </ul>
      <form
        className="flex flex-wrap items-end gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          void setup
            .addRule(mailbox.id, ruleBody(f, rules.length))
            .then(() => setF({ name: "", from: "", subject: "", action: "archive" }))
            .catch(() => {})
            .then(after);
        }}
      >
        <TextField label="Rule name" placeholder={`Rule ${rules.length + 1}`} value={f.name} onChange={(e) => setF({ ...f, name: e.target.value })} />
        <TextField label="From contains" value={f.from} onChange={(e) => setF({ ...f, from: e.target.value })} />
        <TextField label="Subject contains" value={f.subject} onChange={(e) => setF({ ...f, subject: e.target.value })} />
        <label className="flex flex-col gap-1 text-xs text-text-muted">
          Action
          <select aria-label="Rule action" className={selectClass} value={f.action} onChange={(e) => setF({ ...f, action: e.target.value as RuleAction })}>
            {RULE_ACTIONS.map((a) => (
              <option key={a} value={a}>
                {a}
              </option>
            ))}
          </select>
        </label>
        <Button type="submit" size="sm">
          Add rule
        </Button>
      </form>
    </Section>
  );
}

function Sharing({ mailbox }: { mailbox: Mailbox }) {
  const qc = useQueryClient();
  const orgId = useMainStore((s) => s.organisationId);
  const members = useQuery({
    queryKey: ["email", "members", orgKey(orgId)],
    queryFn: () => getMembers(orgId!),
    enabled: !!orgId,
    meta: { suppressErrorToast: true },
  });
  const grants = useGrants(mailbox.id);
  const [pick, setPick] = useState("");
  const [level, setLevel] = useState<string>("read");
  const [error, setError] = useState<string | null>(null);
  const manage = mailbox.access === "manage";
  const all = members.data ?? [];
  const byUser = new Map(all.map((m) => [m.userId, m]));
  const list = grants.data ?? [];
  const candidates = grantCandidates(all, mailbox.ownerId, list);
  const after = () => void refresh(qc, "grants");
  const grant = async (userId: string, lvl: string) => {
    setError(null);
    try {
      await setup.grant(mailbox.id, userId, lvl);
      setPick("");
      setLevel("read");
    } catch {
      setError(GRANT_FAILED);
    }
    after();
  };
  return (
    <Section title="Mailbox sharing">
      {list.length === 0 && grants.data ? <Muted>Not shared with anyone.</Muted> : null}
      <ul className="mb-3 divide-y divide-border">
        {list.map((g) => {
          const who = memberName(byUser.get(g.userId), g.userId);
          return (
            <li key={g.userId} data-testid="grant-row" className="flex items-center justify-between gap-2 py-1.5 text-sm">
              <span>{who}</span>
              {manage ? (
                <span className="flex items-center gap-1">
                  <select aria-label={`Level of ${who}`} className={selectClass} value={g.level} onChange={(e) => void grant(g.userId, e.target.value)}>
                    {LEVELS.map((l) => (
                      <option key={l} value={l}>
                        {l}
                      </option>
                    ))}
                  </select>
                  <IconButton
                    label={`Revoke ${who}`}
                    onClick={() =>
                      void setup
                        .revoke(mailbox.id, g.userId)
                        .catch(() => {})
                        .then(after)
                    }
                  />
                </span>
              ) : (
                <span className="text-xs text-text-muted">{g.level}</span>
              )}
            </li>
          );
        })}
      </ul>
      {manage ? (
        <form
          className="flex flex-wrap items-end gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            if (pick) void grant(pick, level);
          }}
        >
          <label className="flex flex-col gap-1 text-xs text-text-muted">
            Member
            <select aria-label="Member to share with" className={selectClass} value={pick} onChange={(e) => setPick(e.target.value)}>
              <option value="">— pick —</option>
              {candidates.map((m) => (
                <option key={m.userId} value={m.userId}>
                  {memberName(m, m.userId)}
                </option>
              ))}
            </select>
          </label>
          <label className="flex flex-col gap-1 text-xs text-text-muted">
            Level
            <select aria-label="Access level" className={selectClass} value={level} onChange={(e) => setLevel(e.target.value)}>
              {LEVELS.map((l) => (
                <option key={l} value={l}>
                  {l}
                </option>
              ))}
            </select>
          </label>
          <Button type="submit" size="sm" disabled={!pick}>
            Share
          </Button>
        </form>
      ) : null}
      {error ? (
        <p role="alert" className="mt-2 text-sm text-red-600 dark:text-red-400">
          {error}
        </p>
      ) : null}
    </Section>
  );
}

export function SettingsTab({ mailbox }: { mailbox: Mailbox | null }) {
  if (!mailbox) return <Muted>Connect a mailbox first.</Muted>;
  return (
    <div className="flex flex-col gap-4">
      <Signatures key={`s-${mailbox.id}`} mailbox={mailbox} />
      <Rules key={`r-${mailbox.id}`} mailbox={mailbox} />
      <Sharing key={`g-${mailbox.id}`} mailbox={mailbox} />
    </div>
  );
}
