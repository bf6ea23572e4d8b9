// Pictures for the Word package: a stored file by its id, an address as it is. A data address is
// decoded here (the policy refuses fetching data: addresses); SVG is drawn to a canvas and taken
// as PNG; only PNG, JPEG, GIF and BMP are written.
import { fetchFileBlob } from "@/files";
import type { Picture } from "./word-export";

/** The bytes and type of a data address, or null when it is not one. */
export function decodeDataUrl(url: string): { bytes: Uint8Array<ArrayBuffer>; type: string } | null {
  const m = /^data:([^;,]*)(;base64)?,(.*)$/s.exec(url);
  if (!m) return null;
  const bytes = m[2] ? Uint8Array.from(atob(m[3]!), (ch) => ch.charCodeAt(0)) : new TextEncoder().encode(decodeURIComponent(m[3]!));
  return { bytes, type: m[1] || "application/octet-stream" };
}

async function blobOf(key: string): Promise<Blob | null> {
  if (key.startsWith("data:")) {
    const data = decodeDataUrl(key);
    return data && new Blob([data.bytes], { type: data.type });
  }
  if (/^https?:/i.test(key)) {
    const res = await fetch(key);
    return res.ok ? res.blob() : null;
  }
  return fetchFileBlob(key);
}

/** The written type by the file's first bytes. */
export function pictureType(b: Uint8Array): Picture["type"] | "svg" | null {
  if (b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4e && b[3] === 0x47) return "png";
  if (b[0] === 0xff && b[1] === 0xd8) return "jpg";
  if (b[0] === 0x47 && b[1] === 0x49 && b[2] === 0x46) return "gif";
  if (b[0] === 0x42 && b[1] === 0x4d) return "bmp";
  const head = new TextDecoder().decode(b.subarray(0, 512)).trimStart().toLowerCase();
  return head.startsWith("<svg") || (head.startsWith("<?xml") && head.includes("<svg")) ? "svg" : null;
}

function loadImage(blob: Blob): Promise<HTMLImageElement> {
  const url = URL.createObjectURL(blob);
  return new Promise<HTMLImageElement>((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error("image"));
    img.src = url;
  }).finally(() => URL.revokeObjectURL(url));
}

async function svgToPng(blob: Blob): Promise<Picture | null> {
  const img = await loadImage(new Blob([blob], { type: "image/svg+xml" }));
  const width = img.naturalWidth || 300;
  const height = img.naturalHeight || 150;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  canvas.getContext("2d")?.drawImage(img, 0, 0, width, height);
  const png = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  return png ? { data: new Uint8Array(await png.arrayBuffer()), type: "png", width, height } : null;
}

export async function fetchPicture(key: string): Promise<Picture | null> {
  const blob = await blobOf(key);
  if (!blob) return null;
  const data = new Uint8Array(await blob.arrayBuffer());
  const type = pictureType(data);
  if (type === "svg") return svgToPng(blob);
  if (!type) return null;
  const img = await loadImage(blob).catch(() => null);
  return { data, type, width: img?.naturalWidth ?? 0, height: img?.naturalHeight ?? 0 };
}
