// What the avatar on screen shows right now, for the end-to-end tests' hook.
export interface AvatarState {
  mode: "loading" | "3d" | "flat";
  /** Influences by target name (the head's in 3-D, the drawn weights on the flat face). */
  influences: Record<string, number>;
  speaking: boolean;
  audioSrc: string | null;
  audioPlaying: boolean;
}

let reader: (() => AvatarState) | null = null;

export function setAvatarReader(fn: (() => AvatarState) | null): void {
  reader = fn;
}

export function avatarState(): AvatarState | null {
  return reader ? reader() : null;
}

/** Whether the avatar moves its morph targets (off only to measure what they cost). */
export const avatarOptions = { morphUpdates: true };

export function setMorphUpdates(on: boolean): void {
  avatarOptions.morphUpdates = on;
}
