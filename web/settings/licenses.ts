import shipped from "virtual:corvanta-licenses";

export const LICENSES: Array<{ name: string; version: string; license: string }> = shipped;
