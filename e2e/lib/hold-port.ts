// Another program listening on `port` (IPv6 wildcard, which covers IPv4 too): holding the app's
// last port makes its next start take another one, and with it a new page origin.
import { createServer, type Server } from "node:net";

export async function holdPort(port: number): Promise<Server> {
  const s = createServer();
  await new Promise<void>((resolve, reject) => {
    s.once("error", reject);
    s.listen(port, "::", () => resolve());
  });
  return s;
}
