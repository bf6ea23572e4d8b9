// The explorer's tree from the flat listing: missing parent folders are made up; folders first,
// then by name.
export interface FileEntry {
  path: string;
  kind: string;
  language?: string | null;
  version?: number;
}
export interface TreeNode {
  name: string;
  path: string;
  folder: boolean;
  children: TreeNode[];
}

export function buildTree(entries: FileEntry[]): TreeNode[] {
  const root: TreeNode = { name: "", path: "", folder: true, children: [] };
  const byPath = new Map<string, TreeNode>([["", root]]);
  const ensure = (path: string, folder: boolean): TreeNode => {
    const have = byPath.get(path);
    if (have) {
      if (folder) have.folder = true;
      return have;
    }
    const cut = path.lastIndexOf("/");
    const parent = ensure(cut < 0 ? "" : path.slice(0, cut), true);
    const node: TreeNode = { name: path.slice(cut + 1), path, folder, children: [] };
    parent.children.push(node);
    byPath.set(path, node);
    return node;
  };
  for (const e of entries) if (e.path) ensure(e.path, e.kind === "folder");
  const order = (nodes: TreeNode[]) => {
    nodes.sort((a, b) => (a.folder !== b.folder ? (a.folder ? -1 : 1) : a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const n of nodes) order(n.children);
  };
  order(root.children);
  return root.children;
}

/** Whether `path` is `root` or lies under it, by whole segments. */
export function isUnder(path: string, root: string): boolean {
  return path === root || path.startsWith(root + "/");
}

/** The path after moving `root` to `to`, or null when `path` is not under `root`. */
export function movedPath(path: string, root: string, to: string): string | null {
  return isUnder(path, root) ? to + path.slice(root.length) : null;
}

/** A new name typed in the rename or new-entry field: refused when it holds "/" or is "." or "..". */
export function nameError(name: string): string | null {
  const n = name.trim();
  if (!n) return "Enter a name.";
  if (n.includes("/")) return 'A name cannot contain "/".';
  if (n === "." || n === "..") return "This name is not allowed.";
  return null;
}

/** The path of an entry renamed in place: its parent folder stays. */
export function renamedPath(path: string, name: string): string {
  const cut = path.lastIndexOf("/");
  return (cut < 0 ? "" : path.slice(0, cut + 1)) + name.trim();
}
