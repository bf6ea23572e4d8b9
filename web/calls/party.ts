// A conversation's call is titled after the other person as its caller sees them ("Milo Fischer
// video call"); shown to Milo that names Milo himself, so each side sees the other party instead.

const SUFFIXES = [" video call", " voice call"];

/** The call's title as `me` should see it: one that names `me` names `other` instead; any other title stays. */
export function partyTitle(title: string, me: string, other: string): string {
  if (!me || !other || me === other) return title;
  for (const suffix of SUFFIXES) if (title === me + suffix) return other + suffix;
  return title;
}
