// The employee document vault's routes (src/hrms/documents.ts).
export { register, SEEDED_SVG } from "../hrms/documents.ts";
