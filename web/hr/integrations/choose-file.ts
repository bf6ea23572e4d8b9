// Choosing the migration file: the size refusal before anything is read or sent, the header read
// (the same CSV reading the service does), the columns and suggestions set, then the upload tagged
// with the organisation.
import type { FileRecord, UploadResource } from "@/desktop/upload";
import { readHead } from "./csv";
import { columnsFor } from "./fields";

export const MAX_FILE_BYTES = 5_242_880;
export const TOO_LARGE = "Files are limited to 5 MB";
export const NO_ORGANISATION = "Select an organisation before uploading a migration file";

export interface ChooseDeps {
  readHead: typeof readHead;
  upload: (file: File, resource: UploadResource) => Promise<Pick<FileRecord, "id">>;
}

export type Columns = ReturnType<typeof columnsFor> & { second: string[]; header: string[] };

/**
 * Runs the file choice; `onColumns` gets the columns as soon as the header is read (the mapping
 * shows while the upload runs). Answers the uploaded file's id; throws the refusal or failure.
 */
export async function chooseFile(file: File, org: string | null, module: string, onColumns: (c: Columns) => void, deps: ChooseDeps): Promise<string> {
  if (file.size > MAX_FILE_BYTES) throw new Error(TOO_LARGE);
  if (!org) throw new Error(NO_ORGANISATION);
  const { header, second } = await deps.readHead(file);
  onColumns({ ...columnsFor(header, second, module), header, second });
  const stored = await deps.upload(file, { resourceType: "organisation", resourceId: org });
  return stored.id;
}
