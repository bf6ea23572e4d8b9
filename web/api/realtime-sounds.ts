// Plays interface sounds; one the web view refuses for lack of a user gesture waits for the next
// pointer or key press.
const waiting: string[] = [];
let armed = false;

function playNow(url: string): Promise<void> {
  const audio = new Audio(url);
  return audio.play();
}

function flush() {
  armed = false;
  window.removeEventListener("pointerdown", flush, true);
  window.removeEventListener("keydown", flush, true);
  const urls = waiting.splice(0);
  for (const url of urls) playNow(url).catch(() => {});
}

export function playSound(url: string): void {
  let attempt: Promise<void>;
  try {
    attempt = playNow(url);
  } catch {
    return;
  }
  attempt.catch((e: unknown) => {
    if ((e as { name?: string } | null)?.name !== "NotAllowedError") return;
    waiting.push(url);
    if (armed) return;
    armed = true;
    window.addEventListener("pointerdown", flush, true);
    window.addEventListener("keydown", flush, true);
  });
}

/** Loops a sound until the returned handle is called (ring-back, the incoming ring). */
export function loopSound(url: string): () => void {
  return start(url, true);
}

function start(url: string, loop: boolean): () => void {
  let audio: HTMLAudioElement | null = null;
  let stopped = false;
  try {
    audio = new Audio(url);
    audio.loop = loop;
    audio.play().catch((e: unknown) => {
      if ((e as { name?: string } | null)?.name !== "NotAllowedError" || stopped) return;
      // Retried once at the next pointer or key press.
      const retry = () => {
        window.removeEventListener("pointerdown", retry, true);
        window.removeEventListener("keydown", retry, true);
        if (!stopped) audio?.play().catch(() => {});
      };
      window.addEventListener("pointerdown", retry, true);
      window.addEventListener("keydown", retry, true);
    });
  } catch {
    // sounds that cannot play are ignored
  }
  return () => {
    stopped = true;
    audio?.pause();
  };
}

/** Plays a sound once, cut after `maxMs`. */
export function playSoundFor(url: string, maxMs: number): void {
  const stop = start(url, false);
  setTimeout(stop, maxMs);
}
