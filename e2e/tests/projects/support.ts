// What the project suites share: seeded ids, the screenshot folder and calls to the double as a
// signed-in member.
import { spawn } from "node:child_process";
import { EXE, type AppHome } from "../../lib/app.js";
import { DOUBLE_URL } from "../../lib/double.js";
import { PASSWORD } from "../../lib/signin.js";

export const SHOTS = "/work/shots/projects";
export const ORG = "000000a1-0000-4000-8000-000000000001";
export const APOLLO = "00000071-0000-4000-8000-000000000001";
export const BEACON = "00000071-0000-4000-8000-000000000002";

export async function apiAs(email: string, method: string, path: string, body?: unknown, as: "json" | "bytes" = "json") {
  const login = await fetch(DOUBLE_URL + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email, password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const res = await fetch(DOUBLE_URL + path, {
    method,
    headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG, "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return as === "bytes" ? Buffer.from(await res.arrayBuffer()) : res.json();
}

export type SeedTask = { id: string; title: string; status: string; priority: string };
export const tasksOf = (projectId: string): Promise<SeedTask[]> => apiAs("ada@corvanta.test", "GET", `/projects/${projectId}/tasks`);

/** Hands a link to the running app the way the desktop does: a second launch with the link. */
export function openLink(home: AppHome, link: string): Promise<number | null> {
  const proc = spawn(EXE, ["--test-mode", link], { env: home.env, stdio: "ignore" });
  return new Promise((resolve) => proc.on("exit", (code) => resolve(code)));
}
