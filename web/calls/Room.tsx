// The room: header, the tiles in speaker or gallery view, screen featuring, controls, floating
// reactions and the side panel.
import { ArrowLeft, Circle, Hand, LayoutGrid, MessageSquare, Mic, MicOff, MonitorUp, PhoneOff, Smile, Video, VideoOff } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { queryKeys } from "@/api/query";
import { getUsers, displayName } from "@/api/users";
import type { CallEngine, CallState } from "@/media/engine";
import { LiveTranscription } from "@/media/transcription";
import { toggleCamera } from "@/media/ui/camera-toggle";
import { useMemberContext } from "./member-context";
import { copyText } from "@/native/clipboard";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Avatar } from "@/ui/misc";
import { getMeetingShareLink, setScreenShare, type CallMeeting } from "./api";
import { galleryLayout, galleryPage, GALLERY_GAP } from "./layout";
import { elapsedText, headerStamp, stampSource, unreadBadge } from "./stamp";
import { REACTIONS } from "@/media/ui/texts";
import { attendees, buildTiles, featuredTile, type Tile } from "@/media/ui/tiles";
import { TileView } from "@/media/ui/Tile";
import { SidePanel } from "./SidePanel";
import type { RoomModel } from "./use-room";
import type { ChatModel } from "./use-chat";

export interface PanelState {
  open: boolean;
  setOpen(b: boolean): void;
  tab: "participants" | "chat";
  setTab(t: "participants" | "chat"): void;
}

export interface RoomProps {
  meeting: CallMeeting;
  voice: boolean;
  engine: CallEngine;
  state: CallState;
  room: RoomModel;
  chat: ChatModel;
  me: { userId: string | null; name: string };
  openedAt: number;
  panel: PanelState;
  onLeave(): void;
  onEnd(): void;
  onRefresh(): Promise<void>;
}

function useNow(ms: number): number {
  const [now, setNow] = useState(Date.now());
  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), ms);
    return () => clearInterval(t);
  }, [ms]);
  return now;
}

function useSize<T extends HTMLElement>(): [React.RefObject<T | null>, { w: number; h: number }] {
  const ref = useRef<T>(null);
  const [size, setSize] = useState({ w: 0, h: 0 });
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const ro = new ResizeObserver(() => setSize({ w: el.clientWidth, h: el.clientHeight }));
    ro.observe(el);
    return () => ro.disconnect();
  }, []);
  return [ref, size];
}

// A tile wider than this shows the half layer (a 640-pixel camera's 320) enlarged.
const LARGE_TILE_WIDTH = 480;

const CONTROL = "flex flex-col items-center gap-0.5 rounded-lg px-3 py-1.5 text-xs text-white hover:bg-white/10";

export function Room(p: RoomProps) {
  const { meeting, engine, state, room, voice } = p;
  const now = useNow(1000);
  const [view, setView] = useState<"speaker" | "gallery">("speaker");
  const [pinned, setPinned] = useState<string | null>(null);
  const [page, setPage] = useState(0);
  const [reactOpen, setReactOpen] = useState(false);
  const [copied, setCopied] = useState(false);
  const [narrow, setNarrow] = useState(() => window.innerWidth < 900);
  const [gridRef, grid] = useSize<HTMLDivElement>();

  useEffect(() => {
    const r = () => setNarrow(window.innerWidth < 900);
    window.addEventListener("resize", r);
    return () => window.removeEventListener("resize", r);
  }, []);

  // Live transcription while connected with the microphone on.
  // It waits for the organisation's AI policy (the cached member context): unknown is not allowed.
  const [transcription] = useState(() => new LiveTranscription());
  const context = useMemberContext();
  const policyKnown = context.isSuccess;
  const policy = context.data?.aiPolicy ?? null;
  useEffect(() => {
    const enabled = policyKnown && state.connected && state.localAudioEnabled;
    transcription.update({ meetingId: meeting.id, stream: state.localStream, speaker: p.me.name || "Guest", enabled, policy });
  }, [transcription, meeting.id, state.localStream, state.connected, state.localAudioEnabled, p.me.name, policyKnown, policy]);
  useEffect(() => () => transcription.update({ meetingId: meeting.id, stream: null, speaker: "", enabled: false, policy: null }), [transcription, meeting.id]);

  const showLink = meeting.status !== "ended" && meeting.type !== "call" && meeting.type !== "voice_call";
  const link = useQuery({
    queryKey: ["meeting-share-link", meeting.id],
    queryFn: () => getMeetingShareLink(meeting.id),
    enabled: showLink,
    staleTime: Infinity,
    meta: { suppressErrorToast: true },
  });

  const who = attendees(meeting, p.me.userId, state.participants);
  const people = useQuery({
    queryKey: queryKeys.users(who.invited),
    queryFn: () => getUsers(who.invited),
    enabled: who.invited.length > 0,
    staleTime: 60_000,
    meta: { suppressErrorToast: true },
  });
  const nameOf = (id: string) => {
    const u = people.data?.find((x) => x.id === id);
    return u ? displayName(u) : "";
  };

  const tiles = useMemo(
    () =>
      buildTiles({
        me: {
          name: p.me.name,
          userId: p.me.userId,
          participantId: state.myParticipantId,
          stream: state.localStream,
          audioOn: state.localAudioEnabled,
          videoOn: state.localVideoEnabled && !voice,
        },
        participants: state.participants,
        remoteStreams: state.remoteStreams,
        mediaStates: room.mediaStates,
        activeSpeakerId: state.activeSpeakerId,
      }),
    [p.me.name, p.me.userId, state, room.mediaStates, voice],
  );
  const isHostTile = (t: Tile) => !!t.userId && t.userId === meeting.createdBy && !t.screen;
  const handOf = (t: Tile) => !t.screen && (room.hands.has(t.userId ?? "") || room.hands.has(t.participantId ?? ""));
  const pinTile = (t: Tile) => {
    setPinned(pinned === t.key ? null : t.key);
    setView("speaker");
  };
  const tileProps = (t: Tile) => ({
    tile: t,
    host: isHostTile(t),
    hand: handOf(t),
    pinned: pinned === t.key,
    onPin: t.you ? undefined : () => pinTile(t),
    onToggleMute: t.you ? () => void engine.toggleAudio() : undefined,
  });

  const alone = state.participants.length === 0;
  const ownScreen = state.screenShareEnabled && state.screenStream;
  const screenTile = tiles.find((t) => t.screen);
  const sharing = ownScreen || screenTile;
  const sharer = screenTile ? tiles.find((t) => !t.screen && t.participantId === screenTile.key.slice(7)) : tiles.find((t) => t.you);

  // What the stage shows large receives the full layer: the featured tile, and gallery tiles wider than a half layer.
  const large = (() => {
    if (sharing || alone) return [];
    if (view === "gallery") {
      const pg = galleryPage(tiles, page);
      return galleryLayout(pg.tiles.length, grid.w, grid.h).tileWidth >= LARGE_TILE_WIDTH ? pg.tiles.filter((t) => !t.you).map((t) => t.key) : [];
    }
    const featured = featuredTile(tiles, pinned, state.activeSpeakerId);
    return featured && !featured.you ? [featured.key] : [];
  })();
  const largeKey = large.join(" ");
  useEffect(() => engine.setShownLarge(largeKey ? largeKey.split(" ") : []), [engine, largeKey, state.connected]);

  const toggleVideo = () => toggleCamera(engine);
  const toggleShare = async () => {
    const on = await engine.toggleScreenShare();
    await setScreenShare(meeting.id, on).catch((e) => console.warn("Failed to report the screen share", e));
  };
  const copyCode = async () => {
    await copyText(meeting.joinCode ?? "");
    toast.success("Meeting code copied to clipboard");
  };
  const copyLink = async () => {
    if (!link.data?.url) return;
    await copyText(link.data.url);
    toast.success("Meeting link copied to clipboard");
    setCopied(true);
    setTimeout(() => setCopied(false), 2000);
  };

  const stamp = stampSource(meeting);
  const joinedPeople = [p.me.name, ...state.participants.map((x) => x.displayName || "Participant")];

  const stage = (() => {
    if (sharing) {
      const main: Tile = screenTile ?? {
        key: "my-screen",
        participantId: null,
        userId: p.me.userId,
        name: p.me.name,
        you: true,
        screen: true,
        stream: state.screenStream,
        videoOn: true,
        audioOn: false,
        speaking: false,
      };
      const others = tiles.filter((t) => t !== screenTile && t !== sharer);
      return (
        <div className="flex h-full min-h-0 flex-col gap-2">
          <p className="text-center text-sm text-white/80">
            {screenTile ? `${sharer?.name ?? screenTile.name} is sharing their screen` : "You are sharing your screen"}
          </p>
          <div className="relative min-h-0 flex-1">
            <TileView tile={main} host={false} hand={false} className="h-full w-full" />
            {sharer ? <TileView {...tileProps(sharer)} className="absolute bottom-3 right-3 aspect-video w-48" /> : null}
          </div>
          {others.length ? (
            <div className="flex h-28 shrink-0 gap-2 overflow-x-auto">
              {others.map((t) => (
                <TileView key={t.key} {...tileProps(t)} className="aspect-video h-full shrink-0" />
              ))}
            </div>
          ) : null}
        </div>
      );
    }
    if (alone) {
      const mine = tiles.find((t) => t.you)!;
      const hint = who.waiting.length
        ? "Others will join soon…"
        : link.data?.url
          ? "Share the meeting link to invite participants."
          : "Use Add Participant to invite someone.";
      return (
        <div className="flex h-full flex-col items-center justify-center gap-3">
          <TileView {...tileProps(mine)} className="aspect-video w-full max-w-3xl" />
          <p className="text-lg font-semibold text-white">You're the only one here</p>
          <p className="text-sm text-white/70">{hint}</p>
        </div>
      );
    }
    if (view === "gallery") {
      const pg = galleryPage(tiles, page);
      const l = galleryLayout(pg.tiles.length, grid.w, grid.h);
      return (
        <div className="flex h-full min-h-0 flex-col gap-2">
          <div ref={gridRef} className="grid min-h-0 flex-1 place-content-center">
            <div
              data-testid="gallery"
              data-columns={l.columns}
              className="grid"
              style={{ gap: GALLERY_GAP, gridTemplateColumns: `repeat(${l.columns}, ${l.tileWidth ? `${l.tileWidth}px` : "minmax(0, 1fr)"})` }}
            >
              {pg.tiles.map((t) => (
                <TileView
                  key={t.key}
                  {...tileProps(t)}
                  style={l.tileWidth ? { width: l.tileWidth, height: l.tileHeight } : undefined}
                  className={l.tileWidth ? "" : "aspect-video"}
                />
              ))}
            </div>
          </div>
          {pg.pages > 1 ? (
            <nav aria-label="Gallery pages" className="flex items-center justify-center gap-2 text-sm text-white">
              <span>{pg.label}</span>
              {Array.from({ length: pg.pages }, (_, i) => (
                <button
                  key={i}
                  aria-current={i === pg.page ? "page" : undefined}
                  className={`rounded px-2 ${i === pg.page ? "bg-white/20" : ""}`}
                  onClick={() => setPage(i)}
                >
                  {i + 1}
                </button>
              ))}
            </nav>
          ) : null}
        </div>
      );
    }
    const featured = featuredTile(tiles, pinned, state.activeSpeakerId);
    const strip = tiles.filter((t) => t !== featured);
    return (
      <div className="flex h-full min-h-0 flex-col gap-2">
        {featured ? <TileView {...tileProps(featured)} className="min-h-0 flex-1" /> : null}
        <div className="flex h-28 shrink-0 gap-2 overflow-x-auto">
          {strip.map((t) => (
            <TileView key={t.key} {...tileProps(t)} className="aspect-video h-full shrink-0" />
          ))}
        </div>
      </div>
    );
  })();

  const panelButton = (label: string) => (
    <button className={CONTROL} aria-label={label} onClick={() => p.panel.setOpen(!p.panel.open)}>
      <MessageSquare size={18} />
      <span>
        {label}
        {p.chat.unread ? (
          <span className="ml-1 rounded-full bg-red-600 px-1.5" aria-label="Unread messages">
            {unreadBadge(p.chat.unread)}
          </span>
        ) : null}
      </span>
    </button>
  );

  return (
    <div className="flex h-full flex-col text-white">
      <header className="flex items-center gap-3 border-b border-white/10 px-4 py-2">
        <img src="/Corvanta-cube.png" alt="Corvanta" className="h-7 w-7" />
        <h1 className="truncate font-semibold">{meeting.title}</h1>
        {!state.connected ? (
          <span role="status" className="rounded bg-amber-500 px-2 py-0.5 text-xs text-black">
            Reconnecting…
          </span>
        ) : null}
        {stamp ? <span className="text-xs text-white/70">{headerStamp(stamp)}</span> : null}
        <span className="flex items-center gap-1 font-mono text-xs" aria-label="Elapsed time">
          {room.recording ? <Circle size={8} className="fill-red-500 text-red-500" aria-label="Recording" /> : null}
          {elapsedText(now - p.openedAt)}
        </span>
        <div className="ml-auto flex items-center gap-2">
          <div className="flex -space-x-2">
            {joinedPeople.slice(0, 4).map((n, i) => (
              <Avatar key={i} name={n} size={24} />
            ))}
            {joinedPeople.length > 4 ? (
              <span className="grid h-6 w-6 place-items-center rounded-full bg-white/20 text-[10px]">+{joinedPeople.length - 4}</span>
            ) : null}
          </div>
          {meeting.joinCode ? (
            <button className="rounded bg-white/10 px-2 py-1 text-xs" aria-label="Copy meeting code" onClick={() => void copyCode()}>
              {meeting.joinCode}
            </button>
          ) : null}
          {showLink && link.data?.url ? (
            <button className="rounded bg-white/10 px-2 py-1 text-xs" aria-label="Copy meeting link" onClick={() => void copyLink()}>
              {copied ? "Copied!" : "Copy meeting link"}
            </button>
          ) : null}
        </div>
      </header>
      <div className="flex min-h-0 flex-1">
        <div className="relative min-h-0 flex-1 p-3">
          {stage}
          <div aria-live="polite" className="pointer-events-none absolute bottom-4 left-4 flex flex-col gap-1">
            {room.reactions.map((r) => (
              <span key={r.id} data-reaction={r.id} className="rounded-full bg-black/60 px-3 py-1 text-sm">
                {r.emoji} {r.name}
              </span>
            ))}
          </div>
        </div>
        {p.panel.open ? (
          <SidePanel
            meeting={meeting}
            voice={voice}
            engine={engine}
            state={state}
            room={room}
            chat={p.chat}
            me={p.me}
            who={who}
            nameOf={nameOf}
            tab={p.panel.tab}
            setTab={p.panel.setTab}
            onRefresh={p.onRefresh}
          />
        ) : null}
      </div>
      <footer role="toolbar" aria-label="Call controls" className="flex flex-wrap items-center justify-center gap-1 border-t border-white/10 px-3 py-2">
        <button className={CONTROL} onClick={() => void engine.toggleAudio()}>
          {state.localAudioEnabled ? <Mic size={18} /> : <MicOff size={18} />}
          <span>{state.localAudioEnabled ? "Mute" : "Unmute"}</span>
        </button>
        {voice ? null : (
          <button className={CONTROL} onClick={() => void toggleVideo()}>
            {state.localVideoEnabled ? <Video size={18} /> : <VideoOff size={18} />}
            <span>{state.localVideoEnabled ? "Stop video" : "Start video"}</span>
          </button>
        )}
        <button className={CONTROL} title={'Select a specific window/app, not "Entire Screen"'} onClick={() => void toggleShare()}>
          <MonitorUp size={18} />
          <span>Share screen</span>
        </button>
        <button className={CONTROL} onClick={() => void room.toggleHand()}>
          <Hand size={18} />
          <span>{room.hands.has(p.me.userId ?? "") ? "Lower hand" : "Raise hand"}</span>
        </button>
        <div className="relative">
          <button className={CONTROL} onClick={() => setReactOpen((x) => !x)}>
            <Smile size={18} />
            <span>React</span>
          </button>
          {reactOpen ? (
            <div role="menu" aria-label="Reactions" className="absolute bottom-full left-1/2 mb-2 flex -translate-x-1/2 gap-1 rounded-lg bg-neutral-800 p-1">
              {REACTIONS.map((e) => (
                <button
                  key={e}
                  role="menuitem"
                  className="rounded px-1.5 py-1 text-lg hover:bg-white/10"
                  onClick={() => {
                    setReactOpen(false);
                    void room.react(e);
                  }}
                >
                  {e}
                </button>
              ))}
            </div>
          ) : null}
        </div>
        {room.isHost ? (
          <button className={CONTROL} onClick={() => void room.toggleRecording()}>
            <Circle size={18} className={room.recording ? "fill-red-500 text-red-500" : ""} />
            <span>{room.recording ? "Stop recording" : "Start recording"}</span>
          </button>
        ) : null}
        {view === "speaker" ? (
          <button className={CONTROL} onClick={() => setView("gallery")}>
            <LayoutGrid size={18} />
            <span>Gallery view</span>
          </button>
        ) : (
          <button className={CONTROL} onClick={() => setView("speaker")}>
            <LayoutGrid size={18} />
            <span>Speaker view</span>
          </button>
        )}
        {narrow ? panelButton("Participants & chat") : panelButton(p.panel.open ? "Hide side panel" : "Show side panel")}
        <button className={CONTROL} onClick={() => useMainStore.getState().setCallMinimized(true)}>
          <ArrowLeft size={18} />
          <span>Back</span>
        </button>
        <button
          className="ml-2 flex items-center gap-1 rounded-lg bg-red-600 px-4 py-2 text-sm font-semibold text-white"
          onClick={room.isHost ? p.onEnd : p.onLeave}
        >
          <PhoneOff size={16} /> {room.isHost ? "End Call" : "Leave"}
        </button>
      </footer>
    </div>
  );
}
