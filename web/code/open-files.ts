// The open tabs of one workspace view and what backs each: a collaboration session (the shared
// text fills the state) or a saver (REST with versions). Tabs follow renames and deletes; closing
// a tab or leaving the view saves a pending edit first.
import { errorToast } from "@/store/toasts";
import { CollabSession, type Me } from "./collab";
import { languageOf } from "./language";
import { FileSaver, type FileState } from "./save";
import { closeTab, closeTabsUnder, renameTabs, type Tabs } from "./tabs";
import { isUnder, movedPath } from "./tree";

export interface OpenFile extends FileState {
  collab: boolean;
  loading: boolean;
}

export interface FilesDeps {
  workspaceId: string;
  me: Me | null;
  read(path: string): Promise<{ content: string; version: number; language?: string }>;
  put(path: string, content: string, expectedVersion: number): Promise<{ version: number }>;
  onSaved(): void;
}

export class OpenFiles {
  tabs: Tabs<OpenFile> = { tabs: [], active: null, states: {} };
  readonly sessions = new Map<string, CollabSession>();
  readonly savers = new Map<string, FileSaver>();
  private listeners = new Set<() => void>();
  private gone = false;

  constructor(private d: FilesDeps) {}

  subscribe(fn: () => void): () => void {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  }
  private tell() {
    this.tabs = { ...this.tabs };
    for (const fn of this.listeners) fn();
  }
  private put(path: string, s: Partial<OpenFile>) {
    const cur = this.tabs.states[path];
    if (!cur) return;
    this.tabs.states = { ...this.tabs.states, [path]: { ...cur, ...s } };
    this.tell();
  }

  /** Opens a file: it becomes the active tab; a new one gets a session, else its text over REST. */
  async open(path: string): Promise<void> {
    if (!this.tabs.tabs.includes(path)) this.tabs.tabs = [...this.tabs.tabs, path];
    this.tabs.active = path;
    if (this.tabs.states[path]) return this.tell();
    const language = languageOf(path);
    this.tabs.states = { ...this.tabs.states, [path]: { content: "", version: 0, language, dirty: false, conflict: false, collab: false, loading: true } };
    this.tell();
    const session = await CollabSession.open(this.d.workspaceId, path, this.d.me);
    if (this.gone || !this.tabs.states[path]) return session?.destroy();
    if (session) {
      this.sessions.set(path, session);
      this.put(path, { collab: true, loading: false });
      return;
    }
    try {
      const f = await this.d.read(path);
      if (this.gone || !this.tabs.states[path]) return;
      const saver: FileSaver = new FileSaver(
        { content: f.content, version: f.version, language },
        {
          put: (content, v): Promise<{ version: number }> => this.d.put(this.pathOf(saver), content, v),
          onChange: (s) => this.put(this.pathOf(saver), s),
          onSaved: () => this.d.onSaved(),
          onError: (e) => errorToast(e),
        },
      );
      this.savers.set(path, saver);
      this.put(path, { ...saver.state, loading: false });
    } catch (e) {
      errorToast(e);
      this.drop(path);
      this.tabs = closeTab(this.tabs, path);
      this.tell();
    }
  }

  private pathOf(saver: FileSaver): string {
    for (const [p, s] of this.savers) if (s === saver) return p;
    return "";
  }

  activate(path: string) {
    this.tabs.active = path;
    this.tell();
  }

  /** Text typed in a file edited over REST. */
  edited(path: string, text: string) {
    this.savers.get(path)?.edit(text);
  }

  save(path: string): Promise<boolean> {
    return this.savers.get(path)?.save() ?? Promise.resolve(true);
  }

  /** "Reload": the server's text replaces the local one. */
  async reload(path: string): Promise<string | null> {
    const saver = this.savers.get(path);
    if (!saver) return null;
    try {
      const f = await this.d.read(path);
      saver.reload(f.content, f.version);
      return f.content;
    } catch (e) {
      errorToast(e);
      return null;
    }
  }

  /** A realtime change at `path`: a clean file edited over REST is read again. */
  async changedOnServer(path: string): Promise<string | null> {
    const saver = this.savers.get(path);
    if (!saver || saver.state.dirty || saver.state.conflict) return null;
    return this.reload(path);
  }

  private drop(path: string) {
    this.sessions.get(path)?.destroy();
    this.sessions.delete(path);
    this.savers.get(path)?.dispose();
    this.savers.delete(path);
  }

  /** Closes a tab after saving what is pending; a failed save keeps it open. */
  async close(path: string): Promise<boolean> {
    if (!(await this.save(path))) return false;
    this.drop(path);
    this.tabs = closeTab(this.tabs, path);
    this.tell();
    return true;
  }

  /** A rename or move: tabs follow; sessions of moved files reopen on their new rooms. */
  renamed(from: string, to: string) {
    const moved = this.tabs.tabs.filter((p) => isUnder(p, from));
    if (!moved.length) return;
    const savers = new Map(this.savers);
    for (const p of moved) {
      this.sessions.get(p)?.destroy();
      this.sessions.delete(p);
      const s = savers.get(p);
      this.savers.delete(p);
      if (s) this.savers.set(movedPath(p, from, to)!, s);
    }
    this.tabs = renameTabs(this.tabs, from, to);
    // Collaborative files start again from their new room.
    const reopen = moved.map((p) => movedPath(p, from, to)!).filter((p) => this.tabs.states[p]?.collab);
    for (const p of reopen) {
      const { [p]: _gone, ...rest } = this.tabs.states;
      this.tabs.states = rest;
    }
    this.tell();
    const active = this.tabs.active;
    for (const p of reopen) void this.open(p);
    if (active) this.activate(active);
  }

  deleted(path: string) {
    for (const p of this.tabs.tabs) if (isUnder(p, path)) this.drop(p);
    this.tabs = closeTabsUnder(this.tabs, path);
    this.tell();
  }

  /** Saves every pending edit now; the first path whose save fails, else null. */
  async saveAll(): Promise<string | null> {
    for (const p of [...this.savers.keys()]) if (!(await this.save(p))) return p;
    return null;
  }

  /** Before the workspace's files are replaced (a checkout): every pending edit is saved first;
   * when one fails nothing closes and its path comes back, else every tab and session goes. */
  async closeAllSaved(): Promise<string | null> {
    const failed = await this.saveAll();
    if (failed) return failed;
    for (const p of new Set([...this.tabs.tabs, ...this.sessions.keys(), ...this.savers.keys()])) this.drop(p);
    this.tabs = { tabs: [], active: null, states: {} };
    this.tell();
    return null;
  }

  /** Leaving the view: pending edits are saved, every session ends. */
  async disposeAll(): Promise<void> {
    this.gone = true;
    const pending = [...this.savers.values()].map((s) => s.flush());
    for (const s of this.sessions.values()) s.destroy();
    this.sessions.clear();
    await Promise.all(pending);
    for (const s of this.savers.values()) s.dispose();
    this.listeners.clear();
  }

  dirtyCount(): number {
    return Object.values(this.tabs.states).filter((s) => s.dirty).length;
  }
}
