// What the integrations lend the rest of the app at start: the quick import behind the onboarding
// screens' "Import CSV" and the settings section `migration`. Both load on first use.
import { createElement, lazy } from "react";
import { lazyModule, useLoaded } from "@/shell/lazy-module";
import { registerSettingsSection } from "@/shell/settings-sections";
import { registerImportButton } from "../kit/import-slot";

const importButton = lazyModule(() => import("./ImportEmployees"));

function ImportCsv() {
  const C = useLoaded(importButton);
  return C ? createElement(C) : null;
}

export function registerIntegrations(): void {
  registerImportButton(ImportCsv);
  registerSettingsSection(
    "migration",
    lazy(() => import("./IntegrationsScreen")),
  );
}
