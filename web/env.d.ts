/// <reference types="vite/client" />

interface CorvantaProfile {
  name: string;
  appHttpOrigin: string;
  appWsOrigin: string;
  apiHttpOrigin: string;
  realtimeWsOrigin: string;
  realtimeHttpOrigin: string;
  mediaWsOrigin: string;
  speechWsOrigin: string;
  storageHttpOrigin: string;
  webAppOrigin: string;
  careersOrigin: string;
  publicWebOrigin: string;
  serviceDomain: string;
  stunServer: string;
  allowInsecureTransport: boolean;
}

declare const __CORVANTA_PROFILE__: CorvantaProfile;

declare module "virtual:corvanta-licenses" {
  type Component = { name: string; version: string; license: string };
  const list: { interface: Component[]; host: Component[] };
  export default list;
}
