// The icon of a stored file by its drive kind.
import { File, FileArchive, FileAudio, FileImage, FileSpreadsheet, FileText, FileType, FileVideo, Presentation } from "lucide-react";
import { driveKind, type DriveKind, type FileLike } from "./kinds";

const ICONS: Record<DriveKind, typeof File> = {
  pdf: FileType,
  word: FileText,
  excel: FileSpreadsheet,
  powerpoint: Presentation,
  image: FileImage,
  video: FileVideo,
  audio: FileAudio,
  archive: FileArchive,
  text: FileText,
  file: File,
};

const TINTS: Record<DriveKind, string> = {
  pdf: "text-red-500",
  word: "text-blue-500",
  excel: "text-green-600",
  powerpoint: "text-orange-500",
  image: "text-pink-500",
  video: "text-purple-500",
  audio: "text-teal-500",
  archive: "text-amber-600",
  text: "text-text-muted",
  file: "text-text-muted",
};

export function FileIcon({ file, size = 20 }: { file: FileLike; size?: number }) {
  const kind = driveKind(file);
  const Icon = ICONS[kind];
  return <Icon size={size} className={TINTS[kind]} aria-hidden />;
}
