// Live transcription on the double: single-use speech tokens, the speech-to-text socket at
// "/v1/speech-to-text/realtime" (query and token checked as the real service does) and the
// meeting transcript lines the app posts.
import { randomBytes } from "node:crypto";
import { WebSocketServer, type WebSocket } from "ws";
import type { Ctx } from "../context.ts";
import { membershipOf } from "../store.ts";
import { homeData } from "../home-store.ts";
import { interviewData } from "./interview.ts";
import { Listener, pcmFromBase64 } from "../media/speech.ts";

export const SPEECH_PATH = "/v1/speech-to-text/realtime";
const QUERY = [
  ["model_id", "scribe_v2_realtime"],
  ["token", null],
  ["audio_format", "pcm_16000"],
  ["commit_strategy", "vad"],
  ["include_timestamps", "true"],
] as const;

/** Why a socket's query is refused, or null when it is right (keys in this order, known values). */
export function queryProblem(q: URLSearchParams): string | null {
  const keys = [...q.keys()];
  if (keys.join(",") !== QUERY.map(([k]) => k).join(",")) return `query keys must be ${QUERY.map(([k]) => k).join(", ")} in order`;
  for (const [k, v] of QUERY) if (v !== null && q.get(k) !== v) return `${k} must be ${v}`;
  return null;
}

interface Session {
  ws: WebSocket;
  listener: Listener;
  chunks: number;
  badChunks: number;
}

export function register(ctx: Ctx): void {
  let tokens = new Set<string>();
  let script: string[] = [];
  let sessions: Session[] = [];
  let refused: string[] = [];
  let transcripts = new Map<string, Array<{ text: string; speaker: string; userId: string }>>();
  ctx.onReset(() => {
    for (const s of sessions) s.ws.terminate();
    tokens = new Set();
    script = [];
    sessions = [];
    refused = [];
    transcripts = new Map();
  });

  ctx.router.post("/ai/scribe-token", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const token = "sutkn_" + randomBytes(18).toString("base64url");
    tokens.add(token);
    res.json({ token });
  });

  ctx.router.post("/meetings/:id/transcript-lines", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    // An AI interview's session id stands in for a meeting id.
    const meeting = homeData(ctx).meetings.find((m) => m.id === req.params.id) ?? interviewData(ctx).sessions.find((s) => s.id === req.params.id);
    if (!meeting) return res.error(404, "Meeting not found", "NOT_FOUND");
    if (!membershipOf(ctx.store, String(meeting.organisationId), user.id)) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    const lines = req.body?.lines;
    if (!Array.isArray(lines) || lines.some((l: any) => typeof l?.text !== "string" || typeof l?.speaker !== "string"))
      return res.error(400, "lines must be a list of {text, speaker}", "VALIDATION_ERROR");
    const list = transcripts.get(String(meeting.id)) ?? [];
    for (const l of lines) list.push({ text: l.text, speaker: l.speaker, userId: user.id });
    transcripts.set(String(meeting.id), list);
    res.json({ added: lines.length });
  });

  const wss = new WebSocketServer({ noServer: true });
  ctx.onClose(() => wss.close());
  ctx.onUpgrade(
    (path) => path === SPEECH_PATH,
    (req, socket, head, url) =>
      wss.handleUpgrade(req, socket, head, (ws) => {
        ws.on("error", () => {}); // a reset by a closing app; "close" follows
        const problem = queryProblem(url.searchParams) ?? (tokens.delete(url.searchParams.get("token") ?? "") ? null : "invalid or used token");
        if (problem) {
          refused.push(problem);
          ws.send(JSON.stringify({ message_type: "auth_error", error: problem }));
          ws.close(4001, "refused");
          return;
        }
        const s: Session = { ws, listener: new Listener(() => script.shift()), chunks: 0, badChunks: 0 };
        sessions.push(s);
        ws.send(JSON.stringify({ message_type: "session_started" }));
        ws.on("message", (raw) => {
          let m: any;
          try {
            m = JSON.parse(String(raw));
          } catch {
            s.badChunks++;
            return;
          }
          if (m?.message_type !== "input_audio_chunk" || typeof m.audio_base_64 !== "string" || m.sample_rate !== 16000 || m.commit !== false) {
            s.badChunks++;
            return;
          }
          s.chunks++;
          for (const out of s.listener.take(pcmFromBase64(m.audio_base_64))) ws.send(JSON.stringify(out));
        });
      }),
  );

  const r = ctx.router;
  // {lines}: the texts the next commits carry (then measured tones again).
  r.post("/__control/speech/script", (req, res) => {
    script = Array.isArray(req.body?.lines) ? req.body.lines.map(String) : [];
    res.json({ lines: script });
  });
  r.post("/__control/speech/commit", (_req, res) => {
    let sent = 0;
    for (const s of sessions)
      for (const out of s.listener.commit()) {
        s.ws.send(JSON.stringify(out));
        sent++;
      }
    res.json({ committed: sent });
  });
  r.get("/__control/speech", (_req, res) =>
    res.json({
      sessions: sessions.map((s) => ({ open: s.ws.readyState === s.ws.OPEN, chunks: s.chunks, badChunks: s.badChunks })),
      refused,
      tokensOutstanding: tokens.size,
    }),
  );
  r.get("/__control/speech/transcripts/:id", (req, res) => res.json(transcripts.get(req.params.id ?? "") ?? []));
}
