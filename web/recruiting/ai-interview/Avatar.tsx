// Zav's head: the 3-D model with its idle clip, lip sync and blinks, or a flat drawn face when the
// model has no mouth shapes, fails to load or the view has no WebGL.
import { useEffect, useRef, useState } from "react";
import { AmbientLight, AnimationMixer, Clock, Color, DirectionalLight, PerspectiveCamera, Scene, WebGLRenderer, type Mesh, type Object3D } from "three";
import { GLTFLoader } from "three/examples/jsm/loaders/GLTFLoader.js";
import { lipSyncStep, type Weights } from "./lipsync";
import { drawFlatFace } from "./flat-face";
import { avatarOptions, setAvatarReader } from "./avatar-state";
import type { InterviewVoice } from "./voice";

export const MODEL_URL = "/assets/ai-interviewer.glb?v=4";
const BLINKS = ["eyeBlinkLeft", "eyeBlinkRight"];

type Mode = "loading" | "3d" | "flat";

/** Blinks at random every 2 to 6 seconds, each falling from 1 at 8 a second. */
class Blinker {
  value = 0;
  private next = 0;
  step(now: number, dt: number): number {
    if (!this.next) this.next = now + 2000 + Math.random() * 4000;
    if (now >= this.next) {
      this.value = 1;
      this.next = now + 2000 + Math.random() * 4000;
    }
    this.value = Math.max(0, this.value - 8 * dt);
    return this.value;
  }
}

const morphMeshes = (root: Object3D): Mesh[] => {
  const out: Mesh[] = [];
  root.traverse((o) => {
    const m = o as Mesh;
    if (m.isMesh && m.morphTargetDictionary && m.morphTargetInfluences?.length) out.push(m);
  });
  return out;
};

function influencesOf(meshes: Mesh[]): Record<string, number> {
  const head = meshes.find((m) => Object.keys(m.morphTargetDictionary ?? {}).some((k) => k.startsWith("viseme_"))) ?? meshes[0];
  if (!head) return {};
  const out: Record<string, number> = {};
  for (const [name, i] of Object.entries(head.morphTargetDictionary ?? {})) out[name] = head.morphTargetInfluences![i] ?? 0;
  return out;
}

export function Avatar({ voice, modelUrl = MODEL_URL }: { voice: InterviewVoice; modelUrl?: string }) {
  const box = useRef<HTMLDivElement>(null);
  const canvas3d = useRef<HTMLCanvasElement>(null);
  const canvas2d = useRef<HTMLCanvasElement>(null);
  const [mode, setMode] = useState<Mode>("loading");

  useEffect(() => {
    const el = box.current;
    const c3 = canvas3d.current;
    const c2 = canvas2d.current;
    if (!el || !c3 || !c2) return;
    let alive = true;
    let raf = 0;
    let current: Mode = "loading";
    let weights: Weights = { viseme_sil: 1 };
    let meshes: Mesh[] = [];
    let mixer: AnimationMixer | null = null;
    let renderer: WebGLRenderer | null = null;
    const blinker = new Blinker();
    const clock = new Clock();
    const scene = new Scene();
    scene.background = new Color("#0b1220");
    const camera = new PerspectiveCamera(30, 1, 0.1, 100);
    camera.position.set(0, 1.03, 1.8);
    camera.lookAt(0, 1.03, 0);
    scene.add(new AmbientLight(0xffffff, 0.6));
    const key = new DirectionalLight(0xffffff, 1.2);
    key.position.set(2, 4, 5);
    const rim = new DirectionalLight(0xffffff, 0.3);
    rim.position.set(-3, 2, -2);
    scene.add(key, rim);

    const show = (m: Mode) => {
      current = m;
      if (alive) setMode(m);
    };
    const fallback = (line: string) => {
      console.warn(line);
      show("flat");
    };

    const size = () => {
      const w = Math.max(1, el.clientWidth);
      const h = Math.max(1, el.clientHeight);
      camera.aspect = w / h;
      camera.updateProjectionMatrix();
      renderer?.setSize(w, h, false);
      const dpr = Math.min(1.5, Math.max(1, window.devicePixelRatio || 1));
      c2.width = Math.round(w * dpr);
      c2.height = Math.round(h * dpr);
    };
    const resize = new ResizeObserver(size);
    resize.observe(el);

    try {
      renderer = new WebGLRenderer({ canvas: c3, antialias: false });
      renderer.setPixelRatio(Math.min(1.5, Math.max(1, window.devicePixelRatio || 1)));
    } catch {
      renderer = null;
    }
    size();
    if (!renderer) fallback("[AiAvatar3D] WebGL unavailable; using fallback");
    else
      new GLTFLoader().load(
        modelUrl,
        (gltf) => {
          if (!alive) return;
          const model = gltf.scene;
          meshes = morphMeshes(model);
          if (!meshes.length) return fallback("[AiAvatar3D] no morph-target meshes found; using fallback");
          console.info(
            "[AiAvatar3D] morph meshes:",
            meshes.map((m) => m.name),
          );
          model.scale.setScalar(1.5);
          model.position.set(0, -1.4, 0);
          model.rotation.y = 0.5;
          scene.add(model);
          const clip = gltf.animations.find((a) => a.name === "avaturn_animation");
          if (clip) {
            mixer = new AnimationMixer(model);
            mixer.clipAction(clip).setEffectiveWeight(1).play();
          }
          show("3d");
        },
        undefined,
        () => {
          if (alive) fallback("[AiAvatar3D] model failed to load; using fallback");
        },
      );

    const frame = () => {
      raf = requestAnimationFrame(frame);
      const dt = Math.min(0.1, clock.getDelta());
      const now = performance.now();
      const v = voice.snapshot();
      weights = lipSyncStep(weights, { speaking: v.speaking, text: v.text, elapsedMs: now - v.startedAt, marks: v.marks, level: voice.level() });
      const blink = blinker.step(now, dt);
      if (current === "3d" && renderer) {
        mixer?.update(dt);
        for (const m of avatarOptions.morphUpdates ? meshes : []) {
          const dict = m.morphTargetDictionary!;
          const inf = m.morphTargetInfluences!;
          for (const [name, w] of Object.entries(weights)) {
            const i = dict[name];
            if (i !== undefined) inf[i]! += (w - inf[i]!) * 0.25;
          }
          for (const b of BLINKS) {
            const i = dict[b];
            if (i !== undefined) inf[i]! += (blink - inf[i]!) * 0.4;
          }
        }
        renderer.render(scene, camera);
      } else if (current === "flat") {
        const ctx = c2.getContext("2d");
        if (ctx) drawFlatFace(ctx, c2.width, c2.height, weights, blink);
      }
    };
    raf = requestAnimationFrame(frame);

    setAvatarReader(() => {
      const a = voice.element;
      return {
        mode: current,
        influences: current === "3d" ? influencesOf(meshes) : { ...weights },
        speaking: voice.snapshot().speaking,
        audioSrc: a?.src || null,
        audioPlaying: !!a && !a.paused && !a.ended,
      };
    });

    return () => {
      alive = false;
      cancelAnimationFrame(raf);
      resize.disconnect();
      setAvatarReader(null);
      mixer?.stopAllAction();
      scene.traverse((o) => {
        const m = o as Mesh;
        if (!m.isMesh) return;
        m.geometry.dispose();
        for (const mat of Array.isArray(m.material) ? m.material : [m.material]) mat.dispose();
      });
      renderer?.dispose();
    };
  }, [voice, modelUrl]);

  return (
    <div ref={box} className="relative h-full w-full overflow-hidden bg-[#0b1220]" data-testid="ai-avatar" data-mode={mode}>
      <canvas ref={canvas3d} aria-label="Zav" className={`h-full w-full ${mode === "3d" ? "" : "hidden"}`} />
      <canvas ref={canvas2d} aria-label="Zav (flat face)" className={`absolute inset-0 h-full w-full ${mode === "flat" ? "" : "hidden"}`} />
      {mode === "loading" ? <p className="absolute inset-0 grid place-items-center text-sm text-white/70">Loading 3D avatar…</p> : null}
    </div>
  );
}
