// Direct conversations: opening one with a user creates it when there is none.
import { apiRequest } from "./client";

/** The id of the direct conversation with the user. */
export async function openDirectChannel(userId: string): Promise<string> {
  const ch = await apiRequest<{ id: string }>("/channels/direct", { method: "POST", body: { memberIds: [userId] } });
  return ch.id;
}
