// Reads the app's own database with the sqlite3 shell while the app runs: waits for the app's
// write lock (up to 5 s) instead of failing with "database is locked".
import { execFileSync } from "node:child_process";

export function sqliteRead(db: string, sql: string): string {
  return execFileSync("sqlite3", ["-cmd", ".timeout 5000", db, sql], { encoding: "utf8" });
}
