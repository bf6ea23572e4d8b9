// A Socket.IO client for the double's tests, taken from the interface's own dependencies so the
// tests speak the same client version as the app.
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const require = createRequire(fileURLToPath(new URL("../../../web/package.json", import.meta.url)));
const { io } = require("socket.io-client") as typeof import("socket.io-client");
export { io };

export function once<T = unknown>(socket: { once(ev: string, fn: (x: T) => void): unknown }, event: string, ms = 3000): Promise<T> {
  return new Promise((resolve, reject) => {
    const t = setTimeout(() => reject(new Error("no " + event)), ms);
    socket.once(event, (x: T) => {
      clearTimeout(t);
      resolve(x);
    });
  });
}
