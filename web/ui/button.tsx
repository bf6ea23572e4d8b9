import type { ButtonHTMLAttributes } from "react";

type Variant = "default" | "secondary" | "ghost";
type Size = "default" | "sm" | "icon" | "bar";

const VARIANTS: Record<Variant, string> = {
  default: "bg-primary text-on-primary hover:opacity-90",
  secondary: "bg-surface-elevated text-text hover:opacity-90",
  ghost: "bg-transparent hover:bg-surface-elevated",
};
const SIZES: Record<Size, string> = {
  default: "h-9 px-4 text-sm",
  sm: "h-8 px-3 text-xs",
  icon: "h-9 w-9 p-0",
  // Icon buttons of the fixed-height top bar.
  bar: "h-[34px] w-[34px] p-0",
};

// The sizes have fixed heights: a label broken onto a second line would spill out of the button.
export function Button({
  variant = "default",
  size = "default",
  className = "",
  type = "button",
  ...rest
}: ButtonHTMLAttributes<HTMLButtonElement> & { variant?: Variant; size?: Size }) {
  return (
    <button
      type={type}
      className={`inline-flex items-center justify-center gap-2 whitespace-nowrap rounded-md font-medium disabled:opacity-50 disabled:pointer-events-none ${VARIANTS[variant]} ${SIZES[size]} ${className}`}
      {...rest}
    />
  );
}
