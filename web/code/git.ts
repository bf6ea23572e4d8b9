// Texts and small rules of the Git panel.
import type { DiffEntry } from "./git-api";

/** The branch work happens on: the workspace's, else the repository's, else "main". */
export function currentBranch(w: { defaultBranch: string | null; repository: { defaultBranch: string } | null }): string {
  return w.defaultBranch || w.repository?.defaultBranch || "main";
}

/** A connection's name: a blank one becomes "GitHub". */
export const connectionName = (name: string) => name.trim() || "GitHub";

export const STATUS_LETTER: Record<DiffEntry["status"], string> = { added: "A", modified: "M", removed: "D", renamed: "R" };

export const committedText = (r: { files: number; branch: string; sha: string }) => `Committed ${r.files} files → ${r.branch} (${r.sha.slice(0, 7)})`;
export const pulledText = (r: { imported: number; branch: string }) => `Pulled ${r.imported} files from ${r.branch}`;
export const checkedOutText = (r: { imported: number; branch: string }) => `Checked out ${r.branch} (${r.imported} files)`;
