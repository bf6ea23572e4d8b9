// The product's spinner: a 24 px ring drawn in the cyan-to-violet gradient. The splash runs it
// after its loader delay; gate screens run it at once.
export function BrandSpinner({ className = "brand-spinner", label }: { className?: string; label?: string }) {
  return (
    <svg className={className} viewBox="0 0 24 24" role={label ? "img" : undefined} aria-label={label} aria-hidden={label ? undefined : true}>
      <defs>
        <linearGradient id="splash-spinner-gradient" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" />
          <stop offset="1" />
        </linearGradient>
      </defs>
      <circle cx="12" cy="12" r="10" />
    </svg>
  );
}
