// The splash screen shown for the first seconds of every start: product mark and word mark in the
// middle, the claim at the upper right, the loader under the marks and the slogan at the bottom.
import { BrandSpinner } from "@/ui/brand-spinner";

export const SPLASH_MS = 4000;

export function Splash() {
  return (
    <div className="splash-screen relative flex h-full min-h-screen flex-col overflow-hidden text-white" data-testid="splash">
      <div className="splash-background" />
      <div className="splash-background-overlay" />
      <p className="splash-upper-right absolute right-8 top-7 text-[11px] font-medium tracking-[0.28em] text-white/60">
        {["PEOPLE", "IDEAS", "PROGRESS TOGETHER"].join(" · ")}
      </p>
      <main className="relative flex flex-1 flex-col items-center justify-center gap-6 px-6 text-center">
        <img className="splash-logo" src="/corvanta-mark.svg" alt="" width={112} height={112} />
        <img className="splash-product-name" src="/corvanta-wordmark.svg" alt="Corvanta" />
        <p className="splash-tagline text-lg font-light tracking-wide text-white/80">Teams work better together</p>
        <div className="splash-loader mt-8 flex flex-col items-center gap-3" role="status">
          <BrandSpinner className="splash-spinner" />
          <p className="splash-loading-text text-sm text-white/60">Loading...</p>
        </div>
      </main>
      <footer className="splash-bottom relative flex items-center justify-center gap-4 pb-10 text-[11px] font-medium tracking-[0.32em] text-white/60">
        <span className="splash-bottom-line" />
        A BRIGHTER WAY TO COLLABORATE
        <span className="splash-bottom-line" />
      </footer>
    </div>
  );
}
