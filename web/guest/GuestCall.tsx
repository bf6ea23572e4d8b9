// The guest in the call: header, the stage (a remote screen share fills it), controls, floating
// reactions, the host's moderation and the chat panel.
import { MessageSquare, Mic, MicOff, Smile, Video, VideoOff } from "lucide-react";
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { switchOnAsAsked, toggleCamera } from "@/media/ui/camera-toggle";
import { moderationPrompt, moderationToast, type Media } from "@/media/ui/moderation";
import { RemoteAudio } from "@/media/ui/RemoteAudio";
import { TileView } from "@/media/ui/Tile";
import { buildTiles, type RemoteMediaState, type Tile } from "@/media/ui/tiles";
import { REACTION_MS } from "@/media/ui/texts";
import type { CallEngine } from "@/media/engine";
import { toast } from "@/store/toasts";
import type { GuestJoinAnswer } from "./api";
import { GUEST_REACTIONS, GuestChat } from "./GuestChat";
import { guestModeration, participantsLabel, reactionId, unreadLabel } from "./rules";
import { useGuestChat } from "./use-guest-chat";

interface Floating {
  id: string;
  emoji: string;
  name: string;
}

const CONTROL = "flex items-center gap-1 rounded-full bg-white/10 px-3 py-2 text-sm hover:bg-white/20";

export function GuestCall({
  token,
  answer,
  engine,
  voice,
  speakerId,
  onLeave,
}: {
  token: string;
  answer: GuestJoinAnswer;
  engine: CallEngine;
  voice: boolean;
  speakerId: string;
  onLeave(): void;
}) {
  const state = useSyncExternalStore(engine.subscribe, engine.getSnapshot);
  const [chatOpen, setChatOpen] = useState(false);
  const [picking, setPicking] = useState(false);
  const [floating, setFloating] = useState<Floating[]>([]);
  const [mediaStates, setMediaStates] = useState<Record<string, RemoteMediaState>>({});
  const [prompt, setPrompt] = useState<Media | null>(null);
  const seen = useRef(new Set<string>());
  const chat = useGuestChat({ token, answer, engine, open: chatOpen });

  const float = useCallback((r: Floating) => {
    if (seen.current.has(r.id)) return;
    seen.current.add(r.id);
    setFloating((l) => [...l, r]);
    setTimeout(() => setFloating((l) => l.filter((x) => x.id !== r.id)), REACTION_MS);
  }, []);

  useEffect(
    () =>
      engine.onRoomEvent((ev) => {
        const d = ev.data;
        if (d.kind === "media_state") {
          setMediaStates((s) => ({ ...s, [ev.from]: { audioEnabled: !!d.audioEnabled, videoEnabled: !!d.videoEnabled, screenSharing: !!d.screenSharing } }));
        } else if (d.kind === "reaction" && typeof d.emoji === "string") {
          float({ id: typeof d.id === "string" && d.id ? d.id : `room-${ev.from}-${Date.now()}`, emoji: d.emoji, name: ev.displayName });
        } else if (d.kind === "moderate_media") {
          const order = guestModeration(ev, { userId: answer.userId, participantId: engine.getSnapshot().myParticipantId });
          if (!order) return;
          // Switching on is the guest's own choice: ask instead of switching.
          if (order.enabled) return setPrompt(order.media);
          void (order.media === "video" ? engine.setVideoPublished(false) : engine.setAudioPublished(false));
          toast.info(moderationToast(order));
        }
      }),
    [engine, answer.userId, float],
  );

  const react = (emoji: string) => {
    setPicking(false);
    const id = reactionId(answer.userId);
    float({ id, emoji, name: answer.displayName });
    engine.sendRoomEvent({ kind: "reaction", emoji, userId: answer.userId, id });
  };

  const acceptPrompt = async () => {
    const media = prompt;
    setPrompt(null);
    if (media) await switchOnAsAsked(engine, media);
  };

  const tiles = buildTiles({
    me: {
      name: answer.displayName,
      userId: answer.userId,
      participantId: state.myParticipantId,
      stream: state.localStream,
      audioOn: state.localAudioEnabled,
      videoOn: state.localVideoEnabled && !voice,
    },
    participants: state.participants,
    remoteStreams: state.remoteStreams,
    mediaStates,
    activeSpeakerId: state.activeSpeakerId,
  });
  const screen = tiles.find((t) => t.screen);
  const remote = tiles.filter((t) => !t.you && !t.screen);
  const mine = tiles.find((t) => t.you)!;
  const nameOfUser = (userId: string) => state.participants.find((p) => p.userId === userId)?.displayName || null;

  const tile = (t: Tile, className: string) => (
    <TileView key={t.key} tile={t.screen ? { ...t, name: `${t.name} — Screen share` } : t} host={false} hand={false} className={className} />
  );

  let stage;
  if (!state.remoteStreams.length) {
    stage = (
      <div className="grid flex-1 place-items-center">
        <div className="flex flex-col items-center gap-4">
          <p className="text-white/70">Waiting for others to join...</p>
          {voice ? null : tile(mine, "h-48 w-72")}
        </div>
      </div>
    );
  } else if (screen) {
    stage = (
      <div className="flex min-h-0 flex-1 gap-2 p-2">
        {tile(screen, "min-w-0 flex-1")}
        <div className="flex w-56 flex-col gap-2 overflow-y-auto">
          {voice ? null : tile(mine, "aspect-video w-full")}
          {remote.map((t) => tile(t, "aspect-video w-full"))}
        </div>
      </div>
    );
  } else {
    const all = voice ? remote : [...remote, mine];
    const cols = Math.ceil(Math.sqrt(all.length));
    stage = (
      <div className="grid min-h-0 flex-1 gap-2 p-2" style={{ gridTemplateColumns: `repeat(${cols}, minmax(0, 1fr))` }}>
        {all.map((t) => tile(t, "min-h-0"))}
      </div>
    );
  }

  return (
    <div role="region" aria-label="Guest call" className="fixed inset-0 z-40 flex flex-col bg-neutral-950 text-white">
      <RemoteAudio streams={state.remoteStreams} speakerId={speakerId} />
      {prompt ? (
        <div
          role="alertdialog"
          aria-label="Host request"
          className="fixed left-1/2 top-6 z-[60] flex -translate-x-1/2 items-center gap-3 rounded-lg bg-neutral-800 px-4 py-3 text-sm shadow-lg"
        >
          <span>{moderationPrompt(prompt).text}</span>
          <button className="rounded-md bg-primary text-on-primary px-3 py-1" onClick={() => void acceptPrompt()}>
            {moderationPrompt(prompt).accept}
          </button>
          <button className="rounded-md bg-white/10 px-3 py-1" onClick={() => setPrompt(null)}>
            Not now
          </button>
        </div>
      ) : null}
      <header className="flex items-center gap-3 border-b border-white/10 px-4 py-2">
        <h1 className="font-semibold">{answer.title}</h1>
        <span className="text-xs text-white/60">{state.connected ? "connected" : "connecting..."}</span>
        <span className="text-xs text-white/60">{participantsLabel(state.participants.length)}</span>
        <span className="rounded bg-white/10 px-2 py-0.5 text-xs">Guest</span>
        <button className="ml-auto rounded-md bg-red-600 px-3 py-1 text-sm" onClick={onLeave}>
          Leave
        </button>
      </header>
      <div className="flex min-h-0 flex-1">
        <main className="relative flex min-w-0 flex-1 flex-col">
          {stage}
          <div aria-live="polite" className="pointer-events-none absolute bottom-20 left-6 flex flex-col gap-1">
            {floating.map((r) => (
              <span key={r.id} data-reaction={r.id} className="rounded-full bg-black/60 px-3 py-1 text-sm">
                {r.emoji} {r.name}
              </span>
            ))}
          </div>
          <div role="toolbar" aria-label="Call controls" className="flex items-center justify-center gap-2 p-3">
            <button className={CONTROL} onClick={() => void engine.toggleAudio()}>
              {state.localAudioEnabled ? <Mic size={16} /> : <MicOff size={16} />} {state.localAudioEnabled ? "Mute" : "Unmute"}
            </button>
            {voice ? null : (
              <button className={CONTROL} onClick={() => void toggleCamera(engine)}>
                {state.localVideoEnabled ? <Video size={16} /> : <VideoOff size={16} />} {state.localVideoEnabled ? "Stop video" : "Start video"}
              </button>
            )}
            <div className="relative">
              <button className={CONTROL} onClick={() => setPicking((x) => !x)}>
                <Smile size={16} /> Reactions
              </button>
              {picking ? (
                <div className="absolute bottom-full left-0 mb-2 flex gap-1 rounded-lg bg-neutral-800 p-1">
                  {GUEST_REACTIONS.map((e) => (
                    <button key={e} className="rounded px-1 text-lg hover:bg-white/10" onClick={() => react(e)}>
                      {e}
                    </button>
                  ))}
                </div>
              ) : null}
            </div>
            <button className={CONTROL} onClick={() => setChatOpen((x) => !x)}>
              <MessageSquare size={16} /> {chatOpen ? "Hide chat" : "Show chat"}
              {chat.unread > 0 ? (
                <span aria-label="Unread messages" className="rounded-full bg-red-600 px-1.5 text-xs">
                  {unreadLabel(chat.unread)}
                </span>
              ) : null}
            </button>
            {state.error ? (
              <span role="alert" className="text-xs text-red-300">
                {state.error}
              </span>
            ) : null}
          </div>
        </main>
        {chatOpen ? <GuestChat chat={chat} me={{ userId: answer.userId, name: answer.displayName }} token={token} nameOfUser={nameOfUser} /> : null}
      </div>
    </div>
  );
}
