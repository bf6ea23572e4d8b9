// Thin client of the host's SQL service. Loaded on demand by the queue and cache modules.
import { invoke } from "../ipc";

export const DATABASE_ADDRESS = "sqlite:corvanta.db";

export type SqlValue = string | number | null;

export interface Database {
  execute(query: string, values: SqlValue[]): Promise<{ rowsAffected: number; lastInsertId: number }>;
  select<Row = Record<string, unknown>>(query: string, values: SqlValue[]): Promise<Row[]>;
}

export async function loadDatabase(address: string = DATABASE_ADDRESS): Promise<Database> {
  const db = await invoke<string>("plugin:sql|load", { db: address });
  return {
    async execute(query, values) {
      const [rowsAffected, lastInsertId] = await invoke<[number, number]>("plugin:sql|execute", { db, query, values });
      return { rowsAffected, lastInsertId };
    },
    select(query, values) {
      return invoke("plugin:sql|select", { db, query, values });
    },
  };
}
