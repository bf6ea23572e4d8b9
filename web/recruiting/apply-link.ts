// The careers-site address of an open job: organisation slug and job slug when both exist, else
// the "/apply/" form with the ids. Each segment is percent-encoded.
export function applyLink(origin: string, org: { id: string; slug?: string | null }, job: { id: string; slug?: string | null }): string {
  const base = origin.replace(/\/+$/, "");
  const seg = encodeURIComponent;
  if (org.slug && job.slug) return `${base}/${seg(org.slug)}/${seg(job.slug)}`;
  return `${base}/apply/${seg(org.id)}/${seg(job.id)}`;
}
