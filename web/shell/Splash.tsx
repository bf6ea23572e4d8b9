export const SPLASH_MS = 4000;

export function Splash() {
  return (
    <div className="splash-screen flex min-h-screen flex-col items-center justify-center gap-4 text-white" data-testid="splash">
      <div className="splash-logo text-3xl font-bold">Corvanta</div>
      <p className="splash-tagline text-lg">Teams work better together</p>
      <p className="splash-words text-xs tracking-widest">{["PEOPLE", "IDEAS", "PROGRESS TOGETHER"].join(" · ")}</p>
      <div className="splash-spinner h-8 w-8 animate-spin rounded-full border-2 border-white/30 border-t-white" />
      <p className="text-sm">Loading...</p>
      <p className="splash-footer text-xs tracking-widest">A BRIGHTER WAY TO COLLABORATE</p>
    </div>
  );
}
