// Every HR rejection asks for a note first.

/**
 * Rejecting asks for a note first: a dismissed prompt (null) does nothing; an empty note rejects
 * without one.
 */
export async function rejectWithNote(ask: () => Promise<string | null>, send: (note: string | undefined) => Promise<unknown>): Promise<boolean> {
  const note = await ask();
  if (note === null) return false;
  await send(note.trim() || undefined);
  return true;
}
