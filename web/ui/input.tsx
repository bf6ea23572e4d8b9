import { forwardRef, useId, useState, type InputHTMLAttributes } from "react";
import { Eye, EyeOff } from "lucide-react";

export const Input = forwardRef<HTMLInputElement, InputHTMLAttributes<HTMLInputElement>>(function Input({ className = "", ...rest }, ref) {
  return (
    <input
      ref={ref}
      className={`h-9 w-full rounded-md border border-border bg-background px-3 text-sm outline-none focus:ring-2 focus:ring-primary ${className}`}
      {...rest}
    />
  );
});

/** A labelled field; `secret` adds a show/hide button with the given labels. */
export function Field({
  label,
  secret,
  showLabel = "Show password",
  hideLabel = "Hide password",
  note,
  ...rest
}: InputHTMLAttributes<HTMLInputElement> & { label: string; secret?: boolean; showLabel?: string; hideLabel?: string; note?: string }) {
  const id = useId();
  const [shown, setShown] = useState(false);
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-sm font-medium">
        {label}
        {note ? <span className="ml-1 text-text-muted font-normal">{note}</span> : null}
      </label>
      <div className="relative">
        <Input id={id} {...rest} type={secret ? (shown ? "text" : "password") : rest.type} />
        {secret ? (
          <button
            type="button"
            aria-label={shown ? hideLabel : showLabel}
            className="absolute right-2 top-2 text-text-muted"
            onClick={() => setShown((s) => !s)}
          >
            {shown ? <EyeOff size={16} /> : <Eye size={16} />}
          </button>
        ) : null}
      </div>
    </div>
  );
}
