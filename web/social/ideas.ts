// Content ideas from the assistant: list marks taken off, short lines skipped, three at most.
export const IDEAS_PROMPT = "Generate 3 social media content ideas for a team collaboration SaaS product";
export const MAX_AI_IDEAS = 3;

export function ideaTitles(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.replace(/^[-*\d.)\s]+/, "").trim())
    .filter((line) => line.length > 8)
    .slice(0, MAX_AI_IDEAS)
    .map((line) => line.slice(0, 120));
}

export const generatedText = (n: number) => `${n} idea(s) generated and saved`;
