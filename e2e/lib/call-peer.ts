// A remote participant of a call without a second app: a plain Chromium page (fake camera, a
// generated WAV as its microphone) running a small client of the media server's signalling of its
// own. It reports the tracks it receives, their decoded frames and sizes, and the dominant
// frequency of each received audio track.
import { chromium, type Browser, type Page } from "playwright-core";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { control, DOUBLE_URL } from "./double.js";
import { sineWav } from "./wav.js";

export interface PeerReport {
  id: string | null;
  participants: Array<{ id: string; display_name: string; user_id: string }>;
  tracks: Array<{
    id: string;
    kind: string;
    streamId: string;
    frames: number;
    width: number;
    height: number;
    frequency: number;
    level: number;
    firstFrameAt?: number;
  }>;
  /** performance.now() of the page when the peer started joining. */
  startedAt: number;
  connection: string;
  events: Array<{ from: string; display_name: string; user_id: string; data: unknown }>;
}

export interface CallPeer {
  page: Page;
  report(): Promise<PeerReport>;
  /** Turns the peer's microphone on or off (a disabled track sends silence). */
  setAudio(on: boolean): Promise<void>;
  /** Waits until `check` holds for a report (polling), and returns that report. */
  until(what: string, check: (r: PeerReport) => boolean, ms?: number): Promise<PeerReport>;
  close(): Promise<void>;
}

// Page code that counts decoded frames of a video track and measures the loudest frequency of an
// audio track into a record ({frames, width, height} / {frequency, level, frames}). The app's own
// probe in the call tests uses it too.
export const MEDIA_PROBE_JS = String.raw`
  const watchVideo = (track, rec) => {
    const v = document.createElement("video");
    v.muted = true; v.autoplay = true; v.playsInline = true;
    v.srcObject = new MediaStream([track]);
    document.body.appendChild(v);
    const tick = () => { rec.firstFrameAt ??= performance.now(); rec.frames++; rec.width = v.videoWidth; rec.height = v.videoHeight; v.requestVideoFrameCallback(tick); };
    v.requestVideoFrameCallback(tick);
    v.play().catch(() => {});
  };
  const watchAudio = (track, rec) => {
    // Chromium plays a received WebRTC track into Web Audio only while a media element holds it.
    const a = new Audio(); a.muted = true; a.srcObject = new MediaStream([track]); a.play().catch(() => {});
    const ctx = new AudioContext();
    const an = ctx.createAnalyser(); an.fftSize = 8192; an.smoothingTimeConstant = 0;
    ctx.createMediaStreamSource(new MediaStream([track])).connect(an);
    const spec = new Float32Array(an.frequencyBinCount), wave = new Float32Array(an.fftSize);
    setInterval(() => {
      an.getFloatTimeDomainData(wave);
      let sum = 0; for (const x of wave) sum += x * x;
      const rms = Math.sqrt(sum / wave.length);
      if (rms < 0.01) return;
      an.getFloatFrequencyData(spec);
      let best = 1; for (let i = 2; i < spec.length; i++) if (spec[i] > spec[best]) best = i;
      // Parabolic interpolation between bins for a finer estimate.
      const a0 = spec[best - 1], a1 = spec[best], a2 = spec[best + 1] ?? a1;
      const p = (a0 - a2) / (2 * (a0 - 2 * a1 + a2) || 1);
      rec.frequency = ((best + p) * ctx.sampleRate) / an.fftSize;
      rec.level = rms;
      rec.frames++;
    }, 100);
  };
`;

// The peer's client, run in its page. Plain JavaScript on purpose: it is a second, independent
// implementation of the signalling, not the app's engine.
const CLIENT = String.raw`
window.peer = (() => {
  const st = { id: null, participants: [], tracks: {}, connection: "new", events: [], startedAt: 0 };
  let ws = null, pc = null, local = null, chain = Promise.resolve();
  const send = (m) => ws && ws.readyState === 1 && ws.send(JSON.stringify(m));
  const recvMids = (sdp) => sdp.split(/\r?\nm=/).slice(1).filter((s) => /a=recvonly/.test(s)).map((s) => (/a=mid:(\S+)/.exec(s) || [])[1]);
${MEDIA_PROBE_JS}
  async function onOffer(sdp) {
    await pc.setRemoteDescription({ type: "offer", sdp });
    const mids = recvMids(sdp);
    for (const t of pc.getTransceivers()) {
      if (!mids.includes(t.mid) || t.sender.track) continue;
      const track = local.getTracks().find((x) => x.kind === t.receiver.track.kind && !pc.getSenders().some((s) => s.track === x));
      if (!track) continue;
      t.direction = "sendonly";
      await t.sender.replaceTrack(track);
      send({ type: "publish", track_id: track.id, source: track.kind === "audio" ? "microphone" : "camera" });
    }
    const answer = await pc.createAnswer();
    await pc.setLocalDescription(answer);
    send({ type: "answer", target: "sfu", sdp: pc.localDescription.sdp });
    // Layers negotiated by the offer get the browser's default scales in the offer's rid order
    // (the first the smallest): each rid gets its own size, as a real client sets it.
    for (const s of pc.getSenders()) {
      const p = s.track && s.track.kind === "video" ? s.getParameters() : null;
      if (!p || !p.encodings.some((e) => e.rid && SCALE[e.rid] && e.scaleResolutionDownBy !== SCALE[e.rid])) continue;
      p.encodings.forEach((e) => { if (SCALE[e.rid]) e.scaleResolutionDownBy = SCALE[e.rid]; });
      await s.setParameters(p).catch((e) => console.error("peer layers", e));
    }
  }
  const SCALE = { f: 1, h: 2, q: 4 };
  // A starved machine can fail the peer's transport to the media server; a real client would join
  // again, and so does the peer (a few times), with the same tracks.
  let rejoins = 0;
  function connect(url, room, token, name) {
    pc = new RTCPeerConnection({ bundlePolicy: "max-bundle" });
    const mine = pc;
    chain = Promise.resolve();
    pc.onconnectionstatechange = () => {
      if (pc !== mine) return;
      st.connection = pc.connectionState;
      if (pc.connectionState !== "failed" || rejoins >= 3) return;
      rejoins++;
      console.error("peer transport failed; joining again");
      ws.onmessage = null;
      ws.close();
      pc.close();
      setTimeout(() => connect(url, room, token, name), 500);
    };
    pc.onicecandidate = (e) => e.candidate && send({ type: "ice", target: "sfu", candidate: e.candidate.candidate, sdp_mid: e.candidate.sdpMid, sdp_m_line_index: e.candidate.sdpMLineIndex });
    pc.ontrack = (e) => {
      const rec = { id: e.track.id, kind: e.track.kind, streamId: (e.streams[0] || {}).id || "", frames: 0, width: 0, height: 0, frequency: 0, level: 0 };
      st.tracks[e.track.id] = rec;
      if (e.track.kind === "video") watchVideo(e.track, rec); else watchAudio(e.track, rec);
    };
    ws = new WebSocket(url);
    ws.onopen = () => send({ type: "join", room_id: room, display_name: name, user_id: "", token });
    ws.onmessage = (ev) => {
      const m = JSON.parse(ev.data);
      if (m.type === "connected") st.id = m.participant_id;
      else if (m.type === "room_state") st.participants = m.participants;
      else if (m.type === "participant_joined") st.participants.push({ id: m.participant_id, display_name: m.display_name, user_id: m.user_id });
      else if (m.type === "participant_left") st.participants = st.participants.filter((p) => p.id !== m.participant_id);
      else if (m.type === "offer") chain = chain.then(() => onOffer(m.sdp)).catch((e) => console.error("peer offer", e));
      else if (m.type === "answer") chain = chain.then(() => pc.setRemoteDescription({ type: "answer", sdp: m.sdp }));
      else if (m.type === "ice") { const list = Array.isArray(m.candidate) ? m.candidate : [m.candidate]; for (const c of list) pc.addIceCandidate({ candidate: c, sdpMid: m.sdp_mid, sdpMLineIndex: m.sdp_m_line_index }).catch(() => {}); }
      else if (m.type === "room_event") st.events.push(m);
    };
  }
  return {
    async start(url, room, token, name, silent, size) {
      st.startedAt = performance.now();
      // No processing: noise suppression would all but remove a steady tone.
      // A small picture unless asked: the peer shares the test machine with the app and the media server.
      local = await navigator.mediaDevices.getUserMedia({ audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false }, video: { width: size[0], height: size[1], frameRate: 15 } });
      local.getAudioTracks().forEach((t) => (t.enabled = !silent));
      connect(url, room, token, name);
    },
    send,
    setAudio(on) { local.getAudioTracks().forEach((t) => (t.enabled = on)); },
    report: () => ({ id: st.id, participants: st.participants, tracks: Object.values(st.tracks), connection: st.connection, events: st.events, startedAt: st.startedAt }),
    close() { ws && ws.close(); pc && pc.close(); local && local.getTracks().forEach((t) => t.stop()); },
  };
})();
`;

/** Starts a peer in `room` with a token the double mints for it. */
export async function startCallPeer(
  room: string,
  opts: { name?: string; userId?: string; hz?: number; silent?: boolean; /** Camera size; 640 × 360 unless given. */ video?: [number, number] } = {},
): Promise<CallPeer> {
  const dir = mkdtempSync(join(tmpdir(), "call-peer-"));
  const wav = join(dir, "mic.wav");
  writeFileSync(wav, sineWav(opts.hz ?? 660, 10, 48000));
  // Below the test process, as the app is (see launchApp).
  const exe = join(dir, "chromium");
  writeFileSync(exe, '#!/bin/sh\nexec nice -n 5 /usr/lib/chromium/chromium "$@"\n', { mode: 0o755 });
  const browser: Browser = await chromium.launch({
    executablePath: exe,
    chromiumSandbox: false,
    args: [
      "--use-fake-device-for-media-stream",
      "--use-fake-ui-for-media-stream",
      `--use-file-for-fake-audio-capture=${wav}`,
      "--allow-loopback-in-peer-connection",
      "--autoplay-policy=no-user-gesture-required",
      // The page is served by the test itself, so Chromium would count it as public and refuse
      // its sockets to loopback.
      "--disable-features=LocalNetworkAccessChecks",
    ],
  });
  try {
    const page = await browser.newPage();
    // A secure context of its own on localhost, served by the test.
    await page.route("http://localhost:9/peer", (r) => r.fulfill({ contentType: "text/html", body: "<!doctype html><title>peer</title><body></body>" }));
    await page.goto("http://localhost:9/peer");
    await page.evaluate(CLIENT);
    const token = (await control("POST", "/__control/media/token", { room, userId: opts.userId ?? "peer-user", displayName: opts.name ?? "Call Peer" })).token;
    const port = new URL(DOUBLE_URL).port;
    await page.evaluate(
      `window.peer.start(${JSON.stringify(`ws://localhost:${port}/`)}, ${JSON.stringify(room)}, ${JSON.stringify(token)}, ${JSON.stringify(opts.name ?? "Call Peer")}, ${!!opts.silent}, ${JSON.stringify(opts.video ?? [640, 360])})`,
    );
    const report = () => page.evaluate("window.peer.report()") as Promise<PeerReport>;
    return {
      page,
      report,
      setAudio: (on) => page.evaluate(`window.peer.setAudio(${on})`) as Promise<void>,
      async until(what, check, ms = 30_000) {
        const end = Date.now() + ms;
        let last: PeerReport | undefined;
        while (Date.now() < end) {
          last = await report();
          if (check(last)) return last;
          await new Promise((r) => setTimeout(r, 100));
        }
        throw new Error(`call peer: timed out after ${ms} ms waiting for ${what}; last report ${JSON.stringify(last)}`);
      },
      async close() {
        await page.evaluate("window.peer.close()").catch(() => {});
        await browser.close();
      },
    };
  } catch (e) {
    await browser.close();
    throw e;
  }
}
