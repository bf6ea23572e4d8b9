// Texts the meetings page builds from data: people labels and search, the busy hint, guest e-mails,
// file sizes, the instant meeting's title and the AI summary's source text.
export interface Person {
  userId: string;
  firstName?: string | null;
  lastName?: string | null;
  email?: string | null;
  designation?: string | null;
  roleName?: string | null;
}

export function personName(p: Person | undefined): string {
  if (!p) return "";
  return [p.firstName ?? "", p.lastName ?? ""].join(" ").trim() || p.email || "";
}

/** The HR designation, else the role name ("owner" as "super admin", underscores as blanks). */
export function personLabel(p: Person): string {
  if (p.designation) return p.designation;
  const role = (p.roleName ?? "").toLowerCase() === "owner" ? "super admin" : (p.roleName ?? "");
  return role.replace(/_/g, " ");
}

/** People matching the search in name, e-mail or label; at most 30. */
export function searchPeople(people: Person[], text: string): Person[] {
  const q = text.trim().toLowerCase();
  const hit = (p: Person) => !q || [p.firstName, p.lastName, p.email, personLabel(p)].some((v) => (v ?? "").toLowerCase().includes(q));
  return people.filter(hit).slice(0, 30);
}

/** "Busy at this time: you, Hana Sato, a member" — or null when nobody is busy. */
export function busyText(userIds: string[], me: string | null, people: Person[]): string | null {
  const unique = [...new Set(userIds)];
  if (!unique.length) return null;
  const names = unique.map((id) => (id === me ? "you" : personName(people.find((p) => p.userId === id)) || "a member"));
  return "Busy at this time: " + names.join(", ");
}

/** Guest e-mails: split at white space, commas and semicolons, trimmed, lower case, unique. */
export function parseEmails(text: string): string[] {
  return [
    ...new Set(
      text
        .split(/[\s,;]+/)
        .map((e) => e.trim().toLowerCase())
        .filter(Boolean),
    ),
  ];
}

export const invitedText = (sent: number) => `Guest invite emailed to ${sent} ${sent === 1 ? "person" : "people"}`;

/** B, KB (no decimals), MB (one), GB (two), in steps of 1024. */
export function fileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 ** 2) return `${Math.round(bytes / 1024)} KB`;
  if (bytes < 1024 ** 3) return `${(bytes / 1024 ** 2).toFixed(1)} MB`;
  return `${(bytes / 1024 ** 3).toFixed(2)} GB`;
}

export function instantTitle(firstName: string | null | undefined, signedIn: boolean): string {
  if (!signedIn) return "Instant meeting";
  return `${firstName?.trim() || "My"}'s meeting`;
}

export const SUMMARY_PROMPT =
  "Summarize this meeting transcript. Structure your answer as: 1) Summary (2-3 sentences), 2) Key decisions, 3) Action items with owners.";

/** The summary's source: "Meeting: " + title, a blank line, "Transcript:" and a line per item. */
export function summarySource(
  title: string,
  items: Array<{ userId: string; speaker?: string | null; text: string }>,
  nameOf: (userId: string) => string | undefined,
): string {
  const lines = items.map((i) => `${i.speaker || nameOf(i.userId) || i.userId}: ${i.text}`);
  return `Meeting: ${title}\n\nTranscript:\n${lines.join("\n")}`;
}
