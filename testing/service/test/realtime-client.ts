// The Socket.IO client the double's tests speak with (the same version as the interface's).
export { io } from "socket.io-client";

export function once<T = unknown>(socket: { once(ev: string, fn: (x: T) => void): unknown }, event: string, ms = 3000): Promise<T> {
  return new Promise((resolve, reject) => {
    const t = setTimeout(() => reject(new Error("no " + event)), ms);
    socket.once(event, (x: T) => {
      clearTimeout(t);
      resolve(x);
    });
  });
}
