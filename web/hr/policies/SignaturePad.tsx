// The signature: drawn with the pointer on a 600 × 180 canvas, typed in a script font, or an uploaded
// PNG or JPEG that must decode before it is used.
import { useEffect, useRef, useState } from "react";
import "@fontsource/dancing-script/400.css";
import { Button } from "@/ui/button";
import type { SignatureMethod } from "./rules";

export const PAD = { width: 600, height: 180, colour: "#17172b", line: 2.5 } as const;
export const MAX_SIGNATURE_BYTES = 1_048_576;
export const TOO_BIG = "Choose a PNG or JPEG signature no larger than 1 MB.";
export const UNREADABLE = "This image could not be opened. Choose a PNG or JPEG signature.";
export const SCRIPT_FONT = '"Dancing Script", cursive';

/** Why an upload is refused before decoding, or null. */
export const uploadRefusal = (f: { type: string; size: number }) =>
  !["image/png", "image/jpeg"].includes(f.type) || f.size > MAX_SIGNATURE_BYTES ? TOO_BIG : null;

export interface SignatureState {
  method: SignatureMethod;
  typed: string;
  image: Blob | null;
}

function DrawPad({ onImage }: { onImage(image: Blob | null): void }) {
  const ref = useRef<HTMLCanvasElement>(null);
  const drawing = useRef(false);
  const moved = useRef(false);
  const [drawn, setDrawn] = useState(false);
  const at = (e: React.PointerEvent<HTMLCanvasElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    return [((e.clientX - r.left) / r.width) * PAD.width, ((e.clientY - r.top) / r.height) * PAD.height] as const;
  };
  const ctx = () => {
    const c = ref.current?.getContext("2d");
    if (c) {
      c.strokeStyle = PAD.colour;
      c.lineWidth = PAD.line;
      c.lineCap = "round";
      c.lineJoin = "round";
    }
    return c;
  };
  const down = (e: React.PointerEvent<HTMLCanvasElement>) => {
    const c = ctx();
    if (!c) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    drawing.current = true;
    const [x, y] = at(e);
    c.beginPath();
    c.moveTo(x, y);
  };
  const move = (e: React.PointerEvent<HTMLCanvasElement>) => {
    if (!drawing.current) return;
    const c = ctx();
    if (!c) return;
    const [x, y] = at(e);
    c.lineTo(x, y);
    c.stroke();
    moved.current = true;
    setDrawn(true);
  };
  const up = () => {
    if (!drawing.current) return;
    drawing.current = false;
    if (!moved.current) return;
    ref.current?.toBlob((b) => b && onImage(new File([b], "company-policy-signature.png", { type: "image/png" })), "image/png");
  };
  const clear = () => {
    ref.current?.getContext("2d")?.clearRect(0, 0, PAD.width, PAD.height);
    moved.current = false;
    setDrawn(false);
    onImage(null);
  };
  return (
    <div className="space-y-2">
      <div className="relative rounded-md border border-dashed border-border bg-white">
        <canvas
          ref={ref}
          width={PAD.width}
          height={PAD.height}
          aria-label="Signature pad"
          data-testid="signature-pad"
          className="block aspect-[600/180] w-full touch-none"
          onPointerDown={down}
          onPointerMove={move}
          onPointerUp={up}
          onPointerLeave={up}
        />
        {!drawn && (
          <span className="pointer-events-none absolute inset-0 flex items-center justify-center text-sm text-slate-400">Draw your signature here</span>
        )}
      </div>
      <Button size="sm" variant="ghost" onClick={clear}>
        Clear
      </Button>
    </div>
  );
}

function UploadPad({ image, onImage }: { image: Blob | null; onImage(image: Blob | null): void }) {
  const [error, setError] = useState("");
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (!image) return setUrl(null);
    const u = URL.createObjectURL(image);
    setUrl(u);
    return () => URL.revokeObjectURL(u);
  }, [image]);
  const pick = async (f: File | undefined) => {
    setError("");
    if (!f) return;
    const refused = uploadRefusal(f);
    if (refused) return (setError(refused), onImage(null));
    try {
      (await createImageBitmap(f)).close();
      onImage(f);
    } catch {
      setError(UNREADABLE);
      onImage(null);
    }
  };
  return (
    <div className="space-y-2 text-sm">
      <input type="file" accept="image/png,image/jpeg" aria-label="Signature image" onChange={(e) => void pick(e.target.files?.[0])} />
      <p className="text-xs text-text-secondary">PNG or JPEG · up to 1 MB · max 2000 × 1000 px</p>
      {error && (
        <p role="alert" className="text-error-text">
          {error}
        </p>
      )}
      {url && <img src={url} alt="Uploaded signature" className="max-h-24 rounded border border-border bg-white" />}
    </div>
  );
}

export function SignaturePad({ value, onChange, disabled }: { value: SignatureState; onChange(next: SignatureState): void; disabled?: boolean }) {
  const tabs: SignatureMethod[] = ["draw", "type", "upload"];
  return (
    <fieldset disabled={disabled} className="space-y-2">
      <div role="tablist" aria-label="Signature method" className="flex gap-1">
        {tabs.map((m) => (
          <button
            key={m}
            role="tab"
            type="button"
            aria-selected={value.method === m}
            onClick={() => onChange({ ...value, method: m, image: null })}
            className={`rounded-md px-3 py-1 text-sm capitalize ${value.method === m ? "bg-primary text-white" : "bg-surface-muted text-text"}`}
          >
            {m}
          </button>
        ))}
      </div>
      {value.method === "draw" && <DrawPad onImage={(image) => onChange({ ...value, image })} />}
      {value.method === "type" && (
        <div className="space-y-2">
          <label className="block text-sm">
            <span className="sr-only">Type your full name</span>
            <input
              className="w-full rounded-md border border-border bg-background px-2 py-1"
              placeholder="Type your full name"
              aria-label="Type your full name"
              maxLength={200}
              value={value.typed}
              onChange={(e) => onChange({ ...value, typed: e.target.value })}
            />
          </label>
          <div
            className="rounded-md border border-border bg-white px-4 py-3 text-3xl text-slate-900"
            style={{ fontFamily: SCRIPT_FONT }}
            data-testid="typed-signature"
          >
            {value.typed.trim() || <span className="text-base text-slate-400">Your signature</span>}
          </div>
        </div>
      )}
      {value.method === "upload" && <UploadPad image={value.image} onImage={(image) => onChange({ ...value, image })} />}
      {value.method !== "type" && (
        <p className="text-xs text-text-secondary">Signature images are securely uploaded and must pass malware scanning before submission.</p>
      )}
    </fieldset>
  );
}
