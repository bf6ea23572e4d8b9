// Exports leave through the host's Save dialog (a temporary link does nothing inside the host).
import { saveFile } from "@/desktop/save-file";

export const saveBlob = (blob: Blob, name: string) => saveFile(blob, name);

/** Text files carry their type with the UTF-8 character set. */
export const saveText = (text: string, name: string, type = "text/plain") => saveFile(new Blob([text], { type: `${type};charset=utf-8` }), name);
