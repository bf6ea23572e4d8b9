// The networks the "Link a New Platform" panel offers, with their fixed texts.
export interface CatalogueEntry {
  provider: string;
  name: string;
  kind: string;
  description: string;
  capabilities: string[];
  permissions: string[];
}

export const CATALOGUE: CatalogueEntry[] = [
  {
    provider: "facebook",
    name: "Facebook",
    kind: "Pages & Groups",
    description: "Publish to the Facebook Pages you manage and answer comments from one place.",
    capabilities: ["Posts with images and video", "Scheduled publishing", "Comments in the inbox"],
    permissions: ["Manage your Pages' posts", "Read Page engagement"],
  },
  {
    provider: "instagram",
    name: "Instagram",
    kind: "Business Account",
    description: "Share photos, carousels and reels from your Instagram business account.",
    capabilities: ["Images, carousels and reels", "Scheduled publishing", "Insights"],
    permissions: ["Publish content", "Read insights"],
  },
  {
    provider: "linkedin",
    name: "LinkedIn",
    kind: "Company Page",
    description: "Post updates to your company page and reach your professional audience.",
    capabilities: ["Text, image and video posts", "Scheduled publishing", "Follower statistics"],
    permissions: ["Share as the organisation", "Read organisation statistics"],
  },
  {
    provider: "x",
    name: "X (Twitter)",
    kind: "Business Account",
    description: "Post short updates and threads and follow the conversation about your brand.",
    capabilities: ["Posts and threads", "Mentions", "Scheduled publishing"],
    permissions: ["Post on your behalf", "Read mentions"],
  },
  {
    provider: "youtube",
    name: "YouTube",
    kind: "Channel",
    description: "Upload videos and shorts to your channel with titles and descriptions.",
    capabilities: ["Videos and shorts", "Scheduled publishing", "Channel statistics"],
    permissions: ["Upload videos", "Read channel statistics"],
  },
  {
    provider: "pinterest",
    name: "Pinterest",
    kind: "Business Account",
    description: "Create pins on your boards to send visitors to your site.",
    capabilities: ["Image and video pins", "Boards", "Pin statistics"],
    permissions: ["Create pins", "Read boards"],
  },
  {
    provider: "google-business",
    name: "Google Business",
    kind: "Profile",
    description: "Share news and offers on your business profile in search and maps.",
    capabilities: ["Updates and offers", "Reviews"],
    permissions: ["Manage your business profile"],
  },
  {
    provider: "threads",
    name: "Threads",
    kind: "Business Account",
    description: "Join the conversation on Threads with text and image posts.",
    capabilities: ["Text and image posts", "Replies"],
    permissions: ["Publish posts", "Read replies"],
  },
];

/** What a catalogue entry offers: the connect button, or why not. */
export function connectOffer(entry: CatalogueEntry, providers: Array<{ provider: string; configured: boolean }>): { connect: boolean; text: string } {
  const known = providers.find((p) => p.provider.toLowerCase() === entry.provider);
  if (known?.configured) return { connect: true, text: `Connect with ${entry.name}` };
  return { connect: false, text: known ? `${entry.name} OAuth is not configured on this deployment.` : `${entry.name} connection is coming soon.` };
}

export const CONNECT_NOTICE = "Finish connecting in your browser — you'll be brought back to the app.";
