// The unread total in the window title and as a badge on the window icon.
export function titleFor(total: number): string {
  return total > 0 ? `(${total}) Corvanta` : "Corvanta";
}

export function badgeText(total: number): string {
  return total > 99 ? "99+" : String(total);
}

let original: string | null = null;

function iconLink(): HTMLLinkElement | null {
  return document.querySelector<HTMLLinkElement>("link[rel~='icon']");
}

export async function applyUnreadBadge(total: number): Promise<void> {
  document.title = titleFor(total);
  const link = iconLink();
  if (!link) return;
  if (original === null) original = link.href;
  if (total <= 0) {
    link.href = original;
    return;
  }
  const img = new Image();
  img.src = original;
  try {
    await img.decode();
  } catch {
    return;
  }
  const canvas = document.createElement("canvas");
  canvas.width = 64;
  canvas.height = 64;
  const g = canvas.getContext("2d");
  if (!g) return;
  g.drawImage(img, 0, 0, 64, 64);
  g.fillStyle = "#ef4444";
  g.beginPath();
  g.roundRect(30, 2, 32, 24, 12);
  g.fill();
  g.fillStyle = "#ffffff";
  g.font = "bold 16px sans-serif";
  g.textAlign = "center";
  g.textBaseline = "middle";
  g.fillText(badgeText(total), 46, 14);
  link.href = canvas.toDataURL("image/png");
}
