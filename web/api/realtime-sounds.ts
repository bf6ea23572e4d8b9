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
