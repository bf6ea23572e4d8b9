// Which calls are joined (the back gesture minimises those and closes the others).
const joined = new Set<string>();
export const markJoined = (id: string, on: boolean) => void (on ? joined.add(id) : joined.delete(id));
export const isJoined = (id: string) => joined.has(id);
