import { createRoot } from "react-dom/client";
import { QueryClientProvider } from "@tanstack/react-query";
import "@fontsource-variable/inter/wght.css";
import "@/shell/theme.css";
import { createQueryClient } from "@/desktop/query-client";
import { useMainStore } from "@/store/main";
import { Root } from "./Root";
import { installTestHooks } from "./test-hooks";
import { installStyleNonce } from "@/native/style-nonce";
import { watchViewEntries } from "@/shell/view-reads";

// Before anything renders: libraries that inject <style> read the nonce once they need it.
installStyleNonce();
const queryClient = createQueryClient();
installTestHooks(window, queryClient);
// Before anything subscribes to the store: an entered view's reads leave before its render.
watchViewEntries(queryClient);

// Dark palette for `dark`, or `system` while the system prefers dark.
function applyTheme(): void {
  const theme = useMainStore.getState().theme;
  const dark = theme === "dark" || (theme === "system" && window.matchMedia?.("(prefers-color-scheme: dark)").matches);
  document.documentElement.classList.toggle("dark", !!dark);
}
applyTheme();
useMainStore.subscribe((s, prev) => {
  if (s.theme !== prev.theme) applyTheme();
});
window.matchMedia?.("(prefers-color-scheme: dark)").addEventListener?.("change", applyTheme);

createRoot(document.getElementById("root")!).render(
  <QueryClientProvider client={queryClient}>
    <Root />
  </QueryClientProvider>,
);
