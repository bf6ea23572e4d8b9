// Campaign and outreach rules kept apart from the views: what the template editor opens with, what
// it saves, the batch notices and the approve-and-send order.

export const DEFAULT_SUBJECTS = [
  "How does {{Company}} manage work as it grows?",
  "A question about {{Company}}'s team workflows",
  "Connecting projects, people and communication",
  "Reducing coordination across a growing team",
  "Exploring how {{Company}} manages day-to-day work",
];

export interface SequenceStep {
  delayDays: number;
  body: string;
  [more: string]: unknown;
}

const STEP_PARAGRAPHS: Array<[number, string[]]> = [
  [
    0,
    [
      "Hi {{FirstName}},",
      "I came across {{Company}} and noticed {{PersonalizedObservation}}.",
      "As teams grow, keeping conversations, projects, meetings and people operations connected can become harder than expected.",
      "Would you be open to a quick 15-minute conversation?",
    ],
  ],
  [4, ["Hi {{FirstName}},", "Just following up on my note.", "Is this something you're currently looking at at {{Company}}?"]],
  [9, ["Hi {{FirstName}},", "I know you have a busy schedule, so I'll keep this brief.", "Would next week be convenient?"]],
  [15, ["Hi {{FirstName}},", "I'll close the loop here."]],
];

/** The four default steps, each signed off with the product's web address. */
export function defaultSequence(webOrigin: string): SequenceStep[] {
  const signOff = `Best,\nFounder, Corvanta\n${webOrigin}`;
  return STEP_PARAGRAPHS.map(([delayDays, paragraphs]) => ({ delayDays, body: paragraphs.join("\n\n") + "\n\n" + signOff }));
}

export interface TemplateCampaign {
  subjectTemplates?: string[] | null;
  bodyTemplate?: string | null;
  sequenceSteps?: SequenceStep[] | null;
}

export function initialTemplate(c: TemplateCampaign, webOrigin: string): { subjects: string; body: string } {
  const subjects = c.subjectTemplates?.length ? c.subjectTemplates : DEFAULT_SUBJECTS;
  const body = c.bodyTemplate || c.sequenceSteps?.[0]?.body || defaultSequence(webOrigin)[0]!.body;
  return { subjects: subjects.join("\n"), body };
}

export interface TemplateBody {
  subjectTemplates: string[];
  bodyTemplate: string | null;
  sequenceSteps?: SequenceStep[];
}

/** Steps are sent only when the campaign already has them, so a plain template never grows a sequence. */
export function templateSaveBody(c: TemplateCampaign, subjects: string, body: string): TemplateBody {
  const out: TemplateBody = {
    subjectTemplates: subjects
      .split("\n")
      .map((s) => s.trim())
      .filter(Boolean),
    bodyTemplate: body.trim() ? body : null,
  };
  const steps = c.sequenceSteps;
  if (steps?.length) out.sequenceSteps = [{ ...steps[0]!, delayDays: 0, body }, ...steps.slice(1)];
  return out;
}

export const canSendBatch = (c: TemplateCampaign) => Boolean(c.bodyTemplate?.trim()) || Boolean(c.sequenceSteps?.length);

export interface BatchResult {
  queued: number;
  skippedNoEmail: number;
}

/** The campaign page shows the skipped count as a second notice; the list folds it into one line. */
export function batchNotices(r: BatchResult, where: "page" | "list"): string[] {
  const queued = `${r.queued} emails queued — sending one every 15s`;
  if (!r.skippedNoEmail) return [queued];
  if (where === "list") return [`${queued} · ${r.skippedNoEmail} skipped (no email)`];
  return [queued, `${r.skippedNoEmail} companies skipped — no email extracted yet`];
}

export interface DeleteFigures {
  name: string;
  companies: number;
  contacts: number;
  messages: number;
}

export const deleteQuestion = (c: DeleteFigures) =>
  `Delete the campaign "${c.name}" with its ${c.companies} companies, ${c.contacts} contacts and ${c.messages} messages? This cannot be undone.`;

/** "Activate" and "Resume" both resume; anything running can be paused. */
export function statusAction(status: string): { label: string; call: "resume" | "pause" } | null {
  if (status === "DRAFT") return { label: "Activate", call: "resume" };
  if (status === "PAUSED") return { label: "Resume", call: "resume" };
  if (status === "ACTIVE") return { label: "Pause", call: "pause" };
  return null;
}

export interface SendSteps {
  save: () => Promise<unknown>;
  approve: () => Promise<unknown>;
  send: () => Promise<unknown>;
}

/** A message already approved answers its approval with an error; sending still goes ahead. */
export async function approveAndSend(steps: SendSteps): Promise<void> {
  await steps.save();
  await steps.approve().catch(() => undefined);
  await steps.send();
}

export const canEdit = (status: string) => status === "DRAFT" || status === "PENDING_APPROVAL";
export const canSimulateReply = (status: string) => status === "SENT" || status === "DELIVERED" || status === "OPENED";
export const validAddress = (s: string) => s.trim().includes("@");
