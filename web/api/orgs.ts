// Organisations, workspaces, member context and the organisation's e-mail provider.
import { apiRequest } from "./client";
import type { MemberContext } from "./permissions";

export { getActiveOrganisation, setActiveOrganisation } from "./active-org";

export interface Organisation {
  id: string;
  name: string;
  slug: string;
  companyName?: string | null;
  cin?: string | null;
  gstin?: string | null;
  address?: string | null;
  timezone?: string | null;
}

export interface Workspace {
  id: string;
  name: string;
}

export interface EmailProvider {
  host: string;
  port: number;
  secure: boolean;
  from: string;
  enabled: boolean;
  user: string;
  pass?: string;
}

const seg = (id: string) => encodeURIComponent(id);

export const getOrganisations = () => apiRequest<Organisation[]>("/organisations", { org: null });

export async function createOrganisation(name: string, slug: string): Promise<Organisation> {
  const a = await apiRequest<{ organisation: Organisation }>("/organisations", { method: "POST", body: { name, slug }, org: null });
  return a.organisation;
}

export const updateOrganisationProfile = (id: string, profile: Pick<Organisation, "companyName" | "cin" | "gstin" | "address" | "timezone">) =>
  apiRequest(`/organisations/${seg(id)}/profile`, { method: "PATCH", body: profile });

export const getWorkspaces = (id: string) => apiRequest<Workspace[]>(`/organisations/${seg(id)}/workspaces`);
export const createWorkspace = (id: string, name: string) => apiRequest<Workspace>(`/organisations/${seg(id)}/workspaces`, { method: "POST", body: { name } });
export const getMyContext = (id: string) => apiRequest<MemberContext>(`/organisations/${seg(id)}/me/context`);

export async function getEmailProvider(id: string): Promise<EmailProvider | null> {
  return (await apiRequest<EmailProvider | undefined>(`/organisations/${seg(id)}/email-provider`)) ?? null;
}
export const updateEmailProvider = (id: string, p: EmailProvider) => apiRequest(`/organisations/${seg(id)}/email-provider`, { method: "PATCH", body: p });

export const acceptInvitation = (token: string) =>
  apiRequest<{ organisationId: string }>("/organisations/invitations/accept", { method: "POST", body: { token }, org: null });

/** Slug of an organisation name. */
export function slugify(name: string): string {
  return name
    .toLowerCase()
    .replace(/[^a-z0-9\s-]/g, "")
    .replace(/\s+/g, "-")
    .replace(/-+/g, "-")
    .replace(/^-|-$/g, "");
}

/** "From" header of the e-mail provider: the bare address, or a quoted name and the address. */
export function fromHeader(name: string, address: string): string {
  const clean = name.replace(/["<>\\]/g, "").trim();
  return clean ? `"${clean}" <${address}>` : address;
}
