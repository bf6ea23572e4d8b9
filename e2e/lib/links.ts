// A home whose default web browser only writes down each address it is asked to open: for tests of
// links the app hands to the desktop.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { newHome, type AppHome } from "./app.js";

export function homeRecordingLinks(): { home: AppHome; opened: string; openedLinks: () => string[] } {
  const home = newHome();
  const opened = join(home.root, "opened.txt");
  const apps = join(home.env.XDG_DATA_HOME!, "applications");
  mkdirSync(apps, { recursive: true });
  writeFileSync(
    join(apps, "record-link.desktop"),
    `[Desktop Entry]\nType=Application\nName=Record link\nExec=sh -c 'echo "$1" >> ${opened}' sh %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(home.env.XDG_CONFIG_HOME!, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/https=record-link.desktop\nx-scheme-handler/http=record-link.desktop\n",
  );
  const openedLinks = () => (existsSync(opened) ? readFileSync(opened, "utf8").split("\n").filter(Boolean) : []);
  return { home, opened, openedLinks };
}
