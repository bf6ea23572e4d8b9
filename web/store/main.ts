// The application-wide store: which page is shown and the state the shell and pages share.
import { create } from "zustand";
import { getActiveOrganisation, loadActiveOrganisation } from "@/api/active-org";
import { persistedDelete, persistedGet, persistedSet } from "@/native/db/persisted";
import type { ViewKey } from "./views";

export type Theme = "light" | "dark" | "system";
export type Connection = "connected" | "connecting" | "syncing" | "offline";
export type CallKind = "meeting" | "voice";

export interface HeldCall {
  meetingId: string;
  kind: CallKind;
}

export interface NotificationToast {
  id?: string;
  title: string;
  body?: string;
  resourceType?: string;
  link?: string | null;
}

export interface Presence {
  status: string;
  at: number;
  organisationId: string;
}

export interface ViewParams {
  channelId?: string;
  projectId?: string;
  meetingId?: string;
  employeeId?: string;
  socialTab?: string;
  emailTab?: string;
  growthTab?: string;
  hrmsTab?: string;
  helpTab?: string;
  interviewTab?: string;
  projectsTab?: string;
  adminSection?: string;
  settingsSection?: string;
  interviewSessionId?: string;
  canvasId?: string;
  codeWorkspaceId?: string;
  officeDocumentId?: string;
  messageId?: string;
  taskId?: string;
  policyAssignmentId?: string;
  qaBugId?: string;
  commentId?: string;
  workspaceId?: string;
}

export interface MainState {
  organisationId: string | null;
  theme: Theme;
  activeView: ViewKey | string;
  activeChannelId: string | null;
  activeProjectId: string | null;
  activeMeetingId: string | null;
  activeEmployeeId: string | null;
  activeInterviewSessionId: string | null;
  activeCanvasId: string | null;
  activeCodeWorkspaceId: string | null;
  activeOfficeDocumentId: string | null;
  activeCallKind: CallKind | null;
  heldCalls: HeldCall[];
  callMinimized: boolean;
  hrmsTab: string | null;
  socialTab: string | null;
  emailTab: string | null;
  growthTab: string | null;
  helpTab: string | null;
  interviewTab: string | null;
  projectsTab: string | null;
  adminSection: string | null;
  settingsSection: string | null;
  pendingThreadMessageId: string | null;
  pendingTaskId: string | null;
  pendingPolicyAssignmentId: string | null;
  pendingQaBugId: string | null;
  pendingCanvasCommentId: string | null;
  pendingSocialConnectToken: string | null;
  sidebarCollapsed: boolean;
  sidebarWidth: number;
  rightPanelOpen: boolean;
  rightPanelWidth: number;
  /** Whether each width was set by hand; until then it follows the window's width. */
  widthsByHand: { sidebar: boolean; rightPanel: boolean };
  searchOpen: boolean;
  connection: Connection;
  pendingCount: number;
  activeWorkspaceId: string | null;
  pendingActionFilter: string | null;
  aiActionsOpen: boolean;
  autoJoinMeetingId: string | null;
  guestMeetingToken: string | null;
  notificationToasts: Array<NotificationToast & { id: string }>;
  unreadByChannel: Record<string, number>;
  presenceByUser: Record<string, Presence>;

  setOrganisation(id: string | null): void;
  setActiveView(view: ViewKey | string, params?: ViewParams): void;
  setTheme(theme: Theme): void;
  incrementChannelUnread(channelId: string): void;
  clearChannelUnread(channelId: string): void;
  setPendingCount(n: number): void;
  setConnection(c: Connection): void;
  setSearchOpen(b: boolean): void;
  setUserPresence(userId: string, status: string, organisationId?: string | null, at?: number): void;
  setActiveWorkspace(id: string | null): void;
  setHrmsTab(t: string | null): void;
  setHelpTab(t: string | null): void;
  setProjectsTab(t: string | null): void;
  setAdminSection(t: string | null): void;
  setSettingsSection(t: string | null): void;
  setSocialTab(t: string | null): void;
  setEmailTab(t: string | null): void;
  setGrowthTab(t: string | null): void;
  setPendingThreadMessageId(id: string | null): void;
  setPendingTaskId(id: string | null): void;
  setPendingQaBugId(id: string | null): void;
  setPendingCanvasCommentId(id: string | null): void;
  setPendingSocialConnectToken(t: string | null): void;
  setActiveMeetingId(id: string | null): void;
  setCallMinimized(b: boolean): void;
  setAutoJoinMeeting(id: string | null): void;
  setGuestMeetingToken(t: string | null): void;
  holdActiveCall(): void;
  resumeCall(meetingId: string): void;
  removeHeldCall(meetingId: string): void;
  clearActiveCall(): void;
  setPendingActionFilter(t: string | null): void;
  setAiActionsOpen(b: boolean): void;
  toggleSidebar(): void;
  setSidebarCollapsed(b: boolean): void;
  setSidebarWidth(px: number): void;
  setRightPanelWidth(px: number): void;
  /** After the window's width changed: widths set by hand are kept within bounds, the others take the default for the new width. */
  fitWidthsToWindow(): void;
  toggleRightPanel(): void;
  setRightPanelOpen(b: boolean): void;
  addNotificationToast(t: NotificationToast): void;
  removeNotificationToast(id: string): void;
}

const windowWidth = () => (typeof window === "undefined" ? 1200 : window.innerWidth);

export const workspaceKey = (orgId: string | null) => `corvanta:${orgId ?? "none"}:activeWorkspace`;

/** Shows the workspace kept for `orgId` once it is read, unless another organisation came first. */
export async function loadActiveWorkspace(orgId: string | null): Promise<void> {
  const stored = await persistedGet<unknown>(workspaceKey(orgId)).catch(() => undefined);
  if (useMainStore.getState().organisationId !== orgId) return;
  useMainStore.setState({ activeWorkspaceId: typeof stored === "string" && stored ? stored : null });
}

/** Before the gates: the organisation kept from the last run, then its workspace. */
export async function restoreSelection(): Promise<void> {
  const id = await loadActiveOrganisation();
  if (useMainStore.getState().organisationId === null && id) useMainStore.setState({ organisationId: id });
  await loadActiveWorkspace(useMainStore.getState().organisationId);
}

// The first width comes from the window at start, which is often before the window is maximised.
const defaultSidebarWidth = (w: number) => Math.min(288, Math.round(0.18 * w));
const defaultRightPanelWidth = (w: number) => Math.min(320, Math.round(0.18 * w));

export function clampSidebarWidth(v: number, w = windowWidth()): number {
  return Math.max(180, Math.min(Math.min(360, Math.round(0.25 * w)), v));
}
export function clampRightPanelWidth(v: number, w = windowWidth()): number {
  return Math.max(220, Math.min(Math.min(420, Math.round(0.25 * w)), v));
}

function randomToastId(): string {
  return `${Date.now()}-${Math.random().toString(36).slice(2, 10)}`;
}

// A tab that keeps its previous value on its own page, else takes the default there; null elsewhere.
function tab(param: string | undefined, prev: string | null, onPage: boolean, dflt: string, keepPrev: boolean): string | null {
  if (param !== undefined) return param;
  if (!onPage) return null;
  return keepPrev ? (prev ?? dflt) : dflt;
}

function initialState() {
  const organisationId = getActiveOrganisation();
  const w = windowWidth();
  return {
    organisationId,
    theme: "system" as Theme,
    activeView: "home" as ViewKey | string,
    activeChannelId: null,
    activeProjectId: null,
    activeMeetingId: null,
    activeEmployeeId: null,
    activeInterviewSessionId: null,
    activeCanvasId: null,
    activeCodeWorkspaceId: null,
    activeOfficeDocumentId: null,
    activeCallKind: null,
    heldCalls: [],
    callMinimized: false,
    hrmsTab: null,
    socialTab: null,
    emailTab: null,
    growthTab: null,
    helpTab: null,
    interviewTab: null,
    projectsTab: null,
    adminSection: null,
    settingsSection: null,
    pendingThreadMessageId: null,
    pendingTaskId: null,
    pendingPolicyAssignmentId: null,
    pendingQaBugId: null,
    pendingCanvasCommentId: null,
    pendingSocialConnectToken: null,
    sidebarCollapsed: false,
    sidebarWidth: defaultSidebarWidth(w),
    rightPanelOpen: false,
    rightPanelWidth: defaultRightPanelWidth(w),
    widthsByHand: { sidebar: false, rightPanel: false },
    searchOpen: false,
    connection: "connected" as Connection,
    pendingCount: 0,
    activeWorkspaceId: null,
    pendingActionFilter: null,
    aiActionsOpen: false,
    autoJoinMeetingId: null,
    guestMeetingToken: null,
    notificationToasts: [],
    unreadByChannel: {},
    presenceByUser: {},
  } satisfies Partial<MainState>;
}

export const useMainStore = create<MainState>()((set, get) => ({
  ...initialState(),

  setOrganisation: (id) => {
    set({
      organisationId: id,
      activeView: "home",
      activeChannelId: null,
      activeProjectId: null,
      activeMeetingId: null,
      activeCallKind: null,
      activeEmployeeId: null,
      hrmsTab: null,
      socialTab: null,
      helpTab: null,
      interviewTab: null,
      projectsTab: null,
      adminSection: null,
      settingsSection: null,
      activeInterviewSessionId: null,
      activeCanvasId: null,
      activeCodeWorkspaceId: null,
      activeOfficeDocumentId: null,
      pendingThreadMessageId: null,
      pendingTaskId: null,
      pendingPolicyAssignmentId: null,
      pendingQaBugId: null,
      pendingCanvasCommentId: null,
      pendingSocialConnectToken: null,
      heldCalls: [],
      unreadByChannel: {},
      presenceByUser: {},
      callMinimized: false,
      rightPanelOpen: false,
      searchOpen: false,
      pendingCount: 0,
      activeWorkspaceId: null,
    });
    void loadActiveWorkspace(id);
  },

  setActiveView: (view, params = {}) =>
    set((s) => {
      const next: Partial<MainState> = { activeView: view };
      if (params.channelId && s.unreadByChannel[params.channelId] !== undefined) {
        const { [params.channelId]: _gone, ...rest } = s.unreadByChannel;
        next.unreadByChannel = rest;
      }
      const meetingId = params.meetingId;
      if (meetingId && meetingId !== s.activeMeetingId) {
        const held = s.heldCalls.filter((c) => c.meetingId !== meetingId);
        if (s.activeMeetingId) held.push({ meetingId: s.activeMeetingId, kind: s.activeCallKind ?? "meeting" });
        next.heldCalls = held;
      }
      if (meetingId) {
        next.activeMeetingId = meetingId;
        next.activeCallKind = view === "voice" ? "voice" : "meeting";
        next.callMinimized = false;
      }
      next.activeChannelId = params.channelId ?? null;
      next.activeProjectId = params.projectId ?? null;
      next.activeEmployeeId = params.employeeId ?? null;
      next.activeInterviewSessionId = params.interviewSessionId ?? null;
      next.interviewTab = params.interviewTab ?? null;
      next.socialTab = tab(params.socialTab, s.socialTab, view === "social", "overview", true);
      next.emailTab = tab(params.emailTab, s.emailTab, view === "email", "inbox", true);
      next.growthTab = tab(params.growthTab, s.growthTab, view === "growth", "dashboard", true);
      next.adminSection = tab(params.adminSection, s.adminSection, view === "admin", "overview", true);
      next.settingsSection = tab(params.settingsSection, s.settingsSection, view === "settings", "account", true);
      next.hrmsTab = tab(params.hrmsTab, s.hrmsTab, view === "hrms", "overview", false);
      next.helpTab = tab(params.helpTab, s.helpTab, view === "help", "tutorials", false);
      next.projectsTab = tab(params.projectsTab, s.projectsTab, view === "my-projects", "projects", false);
      const sticky = (param: string | undefined, prev: string | null, views: string[]) => param ?? (views.includes(view) ? prev : null);
      next.activeCanvasId = sticky(params.canvasId, s.activeCanvasId, ["canvas", "canvas-board"]);
      next.activeCodeWorkspaceId = sticky(params.codeWorkspaceId, s.activeCodeWorkspaceId, ["code", "code-workspace"]);
      next.activeOfficeDocumentId = sticky(params.officeDocumentId, s.activeOfficeDocumentId, ["office", "office-document"]);
      next.pendingThreadMessageId = params.messageId ?? null;
      next.pendingTaskId = params.taskId ?? null;
      next.pendingPolicyAssignmentId = params.policyAssignmentId ?? null;
      next.pendingQaBugId = params.qaBugId ?? null;
      next.pendingCanvasCommentId = params.commentId ?? null;
      return next;
    }),

  setTheme: (theme) => set({ theme }),
  incrementChannelUnread: (id) => set((s) => ({ unreadByChannel: { ...s.unreadByChannel, [id]: (s.unreadByChannel[id] ?? 0) + 1 } })),
  clearChannelUnread: (id) => {
    const s = get();
    if (s.unreadByChannel[id] === undefined) return;
    const { [id]: _gone, ...rest } = s.unreadByChannel;
    set({ unreadByChannel: rest });
  },
  setPendingCount: (pendingCount) => set({ pendingCount }),
  setConnection: (connection) => set({ connection }),
  setSearchOpen: (searchOpen) => set({ searchOpen }),
  setUserPresence: (userId, status, organisationId = getActiveOrganisation(), at = Date.now()) => {
    if (!userId || !organisationId) return;
    set((s) => ({ presenceByUser: { ...s.presenceByUser, [userId]: { status, at, organisationId } } }));
  },
  setActiveWorkspace: (id) => {
    const key = workspaceKey(getActiveOrganisation());
    if (id) persistedSet(key, id);
    else persistedDelete(key);
    set({ activeWorkspaceId: id });
  },
  setHrmsTab: (hrmsTab) => set({ hrmsTab }),
  setHelpTab: (helpTab) => set({ helpTab }),
  setProjectsTab: (projectsTab) => set({ projectsTab }),
  setAdminSection: (adminSection) => set({ adminSection }),
  setSettingsSection: (settingsSection) => set({ settingsSection }),
  setSocialTab: (socialTab) => set({ socialTab }),
  setEmailTab: (emailTab) => set({ emailTab }),
  setGrowthTab: (growthTab) => set({ growthTab }),
  setPendingThreadMessageId: (pendingThreadMessageId) => set({ pendingThreadMessageId }),
  setPendingTaskId: (pendingTaskId) => set({ pendingTaskId }),
  setPendingQaBugId: (pendingQaBugId) => set({ pendingQaBugId }),
  setPendingCanvasCommentId: (pendingCanvasCommentId) => set({ pendingCanvasCommentId }),
  setPendingSocialConnectToken: (pendingSocialConnectToken) => set({ pendingSocialConnectToken }),
  setActiveMeetingId: (activeMeetingId) => set({ activeMeetingId }),
  setCallMinimized: (callMinimized) => set({ callMinimized }),
  setAutoJoinMeeting: (autoJoinMeetingId) => set({ autoJoinMeetingId }),
  setGuestMeetingToken: (guestMeetingToken) => set({ guestMeetingToken }),
  holdActiveCall: () =>
    set((s) => {
      if (!s.activeMeetingId) return {};
      return {
        heldCalls: [...s.heldCalls.filter((c) => c.meetingId !== s.activeMeetingId), { meetingId: s.activeMeetingId, kind: s.activeCallKind ?? "meeting" }],
        activeMeetingId: null,
        activeCallKind: null,
      };
    }),
  resumeCall: (id) =>
    set((s) => {
      const call = s.heldCalls.find((c) => c.meetingId === id);
      if (!call) return {};
      const held = s.heldCalls.filter((c) => c.meetingId !== id);
      if (s.activeMeetingId) held.push({ meetingId: s.activeMeetingId, kind: s.activeCallKind ?? "meeting" });
      return { heldCalls: held, activeMeetingId: call.meetingId, activeCallKind: call.kind, callMinimized: false };
    }),
  removeHeldCall: (id) => set((s) => ({ heldCalls: s.heldCalls.filter((c) => c.meetingId !== id) })),
  clearActiveCall: () =>
    set((s) => {
      const last = s.heldCalls[s.heldCalls.length - 1];
      return {
        heldCalls: s.heldCalls.slice(0, -1),
        activeMeetingId: last?.meetingId ?? null,
        activeCallKind: last?.kind ?? null,
        callMinimized: false,
        autoJoinMeetingId: null,
      };
    }),
  setPendingActionFilter: (pendingActionFilter) => set({ pendingActionFilter }),
  setAiActionsOpen: (aiActionsOpen) => set({ aiActionsOpen }),
  toggleSidebar: () => set((s) => ({ sidebarCollapsed: !s.sidebarCollapsed })),
  setSidebarCollapsed: (sidebarCollapsed) => set({ sidebarCollapsed }),
  setSidebarWidth: (px) => set((s) => ({ sidebarWidth: clampSidebarWidth(px), widthsByHand: { ...s.widthsByHand, sidebar: true } })),
  setRightPanelWidth: (px) => set((s) => ({ rightPanelWidth: clampRightPanelWidth(px), widthsByHand: { ...s.widthsByHand, rightPanel: true } })),
  fitWidthsToWindow: () =>
    set((s) => {
      const w = windowWidth();
      return {
        sidebarWidth: s.widthsByHand.sidebar ? clampSidebarWidth(s.sidebarWidth, w) : defaultSidebarWidth(w),
        rightPanelWidth: s.widthsByHand.rightPanel ? clampRightPanelWidth(s.rightPanelWidth, w) : defaultRightPanelWidth(w),
      };
    }),
  toggleRightPanel: () => set((s) => ({ rightPanelOpen: !s.rightPanelOpen })),
  setRightPanelOpen: (rightPanelOpen) => set({ rightPanelOpen }),
  addNotificationToast: (t) =>
    set((s) => {
      const id = t.id ?? randomToastId();
      return { notificationToasts: [...s.notificationToasts.filter((x) => x.id !== id), { ...t, id }] };
    }),
  removeNotificationToast: (id) => set((s) => ({ notificationToasts: s.notificationToasts.filter((x) => x.id !== id) })),
}));

/** Back to the initial state (tests, and a full sign-out rebuild). */
export function resetMainStore(): void {
  useMainStore.setState(initialState());
}
