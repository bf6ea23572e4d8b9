// The setup tabs' records as the service sends them.
export interface Provider {
  provider: string;
  label: string;
  oauth: boolean;
  configured: boolean;
  preset?: { imapHost?: string | null; smtpHost?: string | null; passwordHint?: string | null } | null;
}

export interface Connection {
  id: string;
  displayName?: string | null;
  emailAddress: string;
  provider: string;
  kind: string;
  status: string;
  statusReason?: string | null;
}

export interface DnsRecord {
  id: string;
  type: string;
  name: string;
  value: string;
  priority?: number | null;
  status: string;
}

export interface Domain {
  id: string;
  name: string;
  status: string;
  verificationToken: string;
  records: DnsRecord[];
}

export interface Detection {
  mxProvider?: string | null;
  dnsProvider?: string | null;
  registrarGuess?: string | null;
  spfRecords?: string[] | null;
  dmarc?: unknown;
  dkimSelectors?: Array<{ selector: string }> | null;
  mtaSts?: { txt?: string | null } | null;
  tlsRpt?: unknown;
  mx?: Array<{ host: string; priority: number }> | null;
}

export interface MigrationSource {
  id: string;
  sourceAddress: string;
  targetMailboxId?: string | null;
  messageDone: number;
  messageTotal: number;
  messageFailed: number;
  status: string;
}

export interface MigrationJob {
  id: string;
  provider: string;
  status: string;
  createdAt: string;
  mailboxes: MigrationSource[];
  errors: Array<{ id: string; context: string; error: string }>;
}

export interface Grant {
  userId: string;
  level: "read" | "send" | "manage";
}

export interface Signature {
  id: string;
  name: string;
  bodyHtml: string;
  isDefault: boolean;
}

export const RULE_ACTIONS = ["archive", "markRead", "star", "important", "trash"] as const;
export type RuleAction = (typeof RULE_ACTIONS)[number];

export interface FilterRule {
  id: string;
  name: string;
  conditions: { from?: string; subject?: string };
  actions: Partial<Record<RuleAction, boolean>>;
  enabled: boolean;
}

export interface FrequentContact {
  address: string;
  name?: string | null;
  count: number;
}

export interface Overview {
  mailboxes?: number;
  connections?: number;
  domains?: number;
  verifiedDomains?: number;
  messages?: number;
  queuedDeliveries?: number;
  failedDeliveries?: number;
  activeMigrations?: number;
}

export interface Storage {
  messageBytes?: number;
  attachmentBytes?: number;
}

export interface AdminMailbox {
  id: string;
  emailAddress: string;
  provider?: string | null;
  kind?: string | null;
  messageCount?: number | null;
  status: string;
}

export interface DeliveryRow {
  id: string;
  status: string;
  kind: string;
  scheduledFor?: string | null;
  attempts: number;
  lastError?: string | null;
  createdAt: string;
}

export interface AuditRow {
  id: string;
  action: string;
  resourceType: string;
  resourceId: string;
  createdAt: string;
}
