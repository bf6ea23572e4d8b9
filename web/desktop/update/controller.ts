// The update flow behind the update dialog: checking, offering, downloading with progress,
// installed and failed, plus the remembered dismissal.
import { invoke, isNativeHost, listen } from "@/native/ipc";
import { persistedGet, persistedSet } from "@/native/db/persisted";

export type UpdatePhase = "idle" | "checking" | "available" | "downloading" | "installed" | "error";

export interface UpdateRecord {
  rid?: number;
  version: string;
  currentVersion: string;
  date?: string | null;
  body?: string | null;
}

export interface UpdateState {
  phase: UpdatePhase;
  update: UpdateRecord | null;
  error: string | null;
  downloaded: number;
  total: number;
  restarting: boolean;
  restartError: string | null;
}

export type ProgressEvent =
  { event: "Started"; data: { contentLength?: number | null } } | { event: "Progress"; data: { chunkLength: number } } | { event: "Finished"; data?: unknown };

export interface UpdaterPort {
  check(): Promise<UpdateRecord | null>;
  downloadAndInstall(update: UpdateRecord, onEvent: (e: ProgressEvent) => void): Promise<void>;
  restart(): Promise<void>;
}

export const DISMISSED_KEY = "corvanta:dismissed-update-version";
export const CHECK_EVENT = "corvanta:check-for-updates";
export const RESULT_EVENT = "corvanta:update-check-result";
export const CHECK_INTERVAL_MS = 1_800_000;

export const TEXT = {
  checkFailed: "Couldn't check for updates — please try again later.",
  installFailed: "The update couldn't be installed — please try again or download it manually.",
  restartFailed: "Couldn't restart the app — please quit and reopen it manually.",
} as const;

export function updatesWork(userAgent = typeof navigator !== "undefined" ? navigator.userAgent : ""): boolean {
  return isNativeHost() && !/Android|iPhone|iPad|iPod/.test(userAgent);
}

export function sizeText(bytes: number): string {
  if (!(bytes > 0)) return "0 MB";
  const mb = bytes / 1_048_576;
  return (mb >= 10 ? Math.round(mb).toString() : mb.toFixed(1)) + " MB";
}

export function percentText(downloaded: number, total: number): number | null {
  if (!(total > 0)) return null;
  return Math.min(100, Math.round((downloaded / total) * 100));
}

let progressChannel = 0;

/** The host's updater and process services. */
export const hostUpdater: UpdaterPort = {
  check: () => invoke<UpdateRecord | null>("plugin:updater|check", {}),
  async downloadAndInstall(update, onEvent) {
    const channel = `corvanta://updater-progress/${Date.now()}-${++progressChannel}`;
    const unlisten = await listen<ProgressEvent>(channel, onEvent);
    try {
      await invoke("plugin:updater|download_and_install", { rid: update.rid, onEvent: channel });
    } finally {
      unlisten();
    }
  },
  restart: () => invoke("plugin:process|restart"),
};

function report(result: "latest" | "available" | "error") {
  window.dispatchEvent(new CustomEvent(RESULT_EVENT, { detail: result }));
}

export class UpdateController {
  private state: UpdateState = {
    phase: "idle",
    update: null,
    error: null,
    downloaded: 0,
    total: 0,
    restarting: false,
    restartError: null,
  };
  private listeners = new Set<() => void>();
  private dismissed: string | null = null;
  // The version dismissed in an earlier run; a dismissal in this run wins over it.
  private dismissedLoaded: Promise<void>;

  constructor(
    private port: UpdaterPort = hostUpdater,
    private works: () => boolean = () => updatesWork(),
  ) {
    this.dismissedLoaded = persistedGet<unknown>(DISMISSED_KEY).then(
      (v) => {
        if (this.dismissed === null && typeof v === "string") this.dismissed = v;
      },
      () => undefined,
    );
  }

  snapshot = () => this.state;
  subscribe = (fn: () => void) => {
    this.listeners.add(fn);
    return () => {
      this.listeners.delete(fn);
    };
  };
  private set(patch: Partial<UpdateState>) {
    this.state = { ...this.state, ...patch };
    this.listeners.forEach((fn) => fn());
  }

  async check(manual: boolean): Promise<void> {
    if (!this.works()) return;
    if (!manual && this.state.phase !== "idle") return;
    this.set({ error: null, phase: "checking" });
    try {
      const update = await this.port.check();
      if (!update) {
        this.set({ phase: "idle" });
        if (manual) report("latest");
        return;
      }
      if (!manual) await this.dismissedLoaded;
      if (!manual && update.version === this.dismissed) {
        this.set({ phase: "idle" });
        return;
      }
      this.set({ update, phase: "available" });
      if (manual) report("available");
    } catch (e) {
      if (manual) {
        this.set({ phase: "error", error: TEXT.checkFailed });
        report("error");
      } else {
        console.error("[updater] update check failed:", e);
        this.set({ phase: "idle" });
      }
    }
  }

  async install(): Promise<void> {
    const update = this.state.update;
    if (!update) return;
    this.set({ downloaded: 0, total: 0, phase: "downloading", error: null });
    try {
      await this.port.downloadAndInstall(update, (e) => {
        if (e.event === "Started") this.set({ total: e.data?.contentLength ?? 0 });
        else if (e.event === "Progress") this.set({ downloaded: this.state.downloaded + (e.data?.chunkLength ?? 0) });
      });
      this.set({ phase: "installed" });
    } catch {
      this.set({ phase: "error", error: TEXT.installFailed });
    }
  }

  async restart(): Promise<void> {
    this.set({ restarting: true, restartError: null });
    try {
      await this.port.restart();
    } catch {
      this.set({ restarting: false, restartError: TEXT.restartFailed });
    }
  }

  dismiss(): void {
    const update = this.state.update;
    if (update) {
      this.dismissed = update.version;
      if (this.state.phase === "available") {
        persistedSet(DISMISSED_KEY, update.version);
      }
    }
    this.set({ update: null, phase: "idle", error: null, restartError: null });
  }

  retry(): Promise<void> {
    return this.state.update ? this.install() : this.check(true);
  }
}
