import shipped from "virtual:corvanta-licenses";

/** The interface's npm components, then the host's system libraries. */
export const LICENSES: Array<{ name: string; version: string; license: string }> = [...shipped.interface, ...shipped.host];
