// The copilot's prompts and what it shows of an answer.
export const PROMPTS = [
  "How many leaves do I have?",
  "Who is absent today?",
  "What approvals are pending?",
  "Which employees have probation reviews due this month?",
  "Show me my latest payslip",
  "Which documents expire this month?",
];

/** The model badge, none when no model was involved. */
export const modelBadge = (model: string | null | undefined) => (model && model !== "none" ? model : null);
