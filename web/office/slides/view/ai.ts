// What the AI assistant is told about the current slide.
import type { Slide } from "../deck/model";

export const AI_SYSTEM =
  "You are a presentation writing assistant. Keep slide copy concise and punchy — short phrases, not paragraphs. Return only the requested text with no commentary or quotes.";
export const AI_ACTIONS = [
  {
    label: "Improve",
    title: "Rewrite the selected text element",
    prompt: "Rewrite the selected element's text to be clearer and more engaging for a presentation slide. Return only the new text.",
  },
  {
    label: "Shorten",
    title: "Make the selected text element more concise",
    prompt: "Shorten the selected element's text to its essence for a presentation slide. Return only the new text.",
  },
];
const LIMIT = 8000;

export function aiSource(slide: Slide, index: number, count: number, selectedIds: string[]): string {
  const lines = [`Slide ${index + 1} of ${count} — all text on the slide:`];
  for (const e of slide.elements) if (e.type === "text" && e.text.trim()) lines.push(`- ${e.text}`);
  const picked = slide.elements.filter((e) => selectedIds.includes(e.id));
  if (picked.length === 1 && picked[0]!.type === "text") lines.push("", "Selected element text:", picked[0]!.text);
  return lines.join("\n").slice(0, LIMIT);
}
