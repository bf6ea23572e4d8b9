// Pure rules of threads: the channel name a thread suggests, the task it converts to, its link.

export const CHANNEL_NAME_MAX = 40;
export const THREAD_TASK_TITLE_MAX = 300;

/**
 * The parent's first non-blank line without mention tokens, lower-cased, each run outside a–z and
 * 0–9 made one "-", without leading or trailing "-", cut to 40 characters. Empty when nothing is left.
 */
export function channelNameFromThread(content: string): string {
  const line = content.split("\n").find((l) => l.trim()) ?? "";
  return line
    .replace(/<@[^>\s]+>/g, "")
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, CHANNEL_NAME_MAX);
}

/** "Convert to task": the first non-empty line (up to 300 characters) and the whole content. */
export function threadTask(content: string): { title: string; description: string } {
  const line = content
    .split("\n")
    .map((l) => l.trim())
    .find(Boolean);
  return { title: line ? line.slice(0, THREAD_TASK_TITLE_MAX) : "Task from thread", description: content };
}

export const messageLink = (channelId: string, messageId: string) => `corvanta://channel/${channelId}/message/${messageId}`;

/** Follow adds the user's id to the list, unfollow removes it; "Add people" adds the chosen. */
export function followers(current: string[], change: { follow: string } | { unfollow: string } | { add: string[] }): string[] {
  if ("follow" in change) return current.includes(change.follow) ? current : [...current, change.follow];
  if ("unfollow" in change) return current.filter((id) => id !== change.unfollow);
  return [...new Set([...current, ...change.add])];
}
