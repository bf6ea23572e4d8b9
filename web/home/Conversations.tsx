// Recent conversations: one-message previews fetched in channel order a few at a time until four
// are found, rather than one request per channel up front.
import { memo } from "react";
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { openDirectChannel } from "@/api/direct";
import type { Member } from "@/api/members";
import { displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { Empty, LinkButton, QueryBody, Section } from "./Section";
import { useMe, useMembers, useOrg } from "./queries";
import { conversationAge } from "./rules";
import { homeReads, type Channel, type Msg } from "./reads";

const nameOf = (members: Member[] | undefined, userId: string) => displayName((members ?? []).find((m) => m.userId === userId)?.user ?? null, "Someone");

export const RecentConversations = memo(function RecentConversations() {
  const O = useOrg();
  const me = useMe();
  const members = useMembers();
  const channels = useQuery({ ...homeReads.channels(O), enabled: !!O });
  const previews = useQuery({ ...homeReads.previews(O, channels.data ?? []), enabled: !!channels.data });
  const title = (c: Channel) => (c.type === "direct" ? nameOf(members.data, (c.memberIds ?? []).find((id) => id !== me.data?.id) ?? "") : `# ${c.name}`);
  const go = (view: string, channelId?: string) => useMainStore.getState().setActiveView(view, channelId ? { channelId } : undefined);
  return (
    <Section title="Recent Conversations" testId="recent-conversations" action={<LinkButton onClick={() => go("dm")}>View All →</LinkButton>}>
      <QueryBody
        q={{ ...previews, isError: previews.isError || channels.isError, refetch: () => (channels.isError ? channels.refetch() : previews.refetch()) }}
        failure="Couldn't load conversations."
      >
        {(list) =>
          list.length ? (
            <ul className="space-y-2 text-sm">
              {list.map(({ channel, msg }) => (
                <li key={channel.id}>
                  <button type="button" className="w-full text-left" onClick={() => go(channel.type === "direct" ? "dm" : "channel", channel.id)}>
                    <span className="font-medium">{title(channel)}</span> <span className="text-xs text-text-muted">{conversationAge(msg.createdAt)}</span>
                    <span className="block truncate text-text-muted">{msg.content}</span>
                  </button>
                </li>
              ))}
            </ul>
          ) : (
            <Empty title="No conversations" text="Send a message to start a conversation." />
          )
        }
      </QueryBody>
    </Section>
  );
});

/** The grid's widget: the latest message of someone else in the first channel; a click opens the
 * direct conversation with its sender (creating it when there is none). */
export function LatestConversationWidget({ title }: { title: string }) {
  const O = useOrg();
  const me = useMe();
  const members = useMembers();
  const channels = useQuery({ ...homeReads.channels(O), enabled: !!O });
  const first = channels.data?.[0];
  const latest = useQuery({
    queryKey: ["messages", first?.id, "latest"],
    queryFn: () => apiRequest<{ items: Msg[] } | Msg[]>(`/channels/${encodeURIComponent(first!.id)}/messages?limit=20`),
    enabled: !!first && !!me.data,
    meta: { suppressErrorToast: true },
  });
  const items = Array.isArray(latest.data) ? latest.data : (latest.data?.items ?? []);
  const msg = [...items].reverse().find((m) => m.senderId !== me.data?.id);
  const open = async (userId: string) => useMainStore.getState().setActiveView("dm", { channelId: await openDirectChannel(userId) });
  const none = <Empty title="No conversations" text="Send a message to start a conversation." />;
  const state = {
    isPending: channels.isPending || (!!first && latest.isPending),
    isError: channels.isError || latest.isError,
    data: channels.data,
    refetch: () => (channels.isError ? channels.refetch() : latest.refetch()),
  };
  return (
    <Section title={title} testId="widget-recent-conversations">
      <QueryBody q={state} failure="Couldn't load conversations.">
        {() =>
          msg ? (
            <button type="button" className="w-full text-left text-sm" onClick={() => void open(msg.senderId)}>
              <span className="font-medium">{nameOf(members.data, msg.senderId)}</span>{" "}
              <span className="text-xs text-text-muted">{conversationAge(msg.createdAt)}</span>
              <span className="block truncate text-text-muted">{msg.content}</span>
            </button>
          ) : (
            none
          )
        }
      </QueryBody>
    </Section>
  );
}
