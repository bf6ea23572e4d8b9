// Kind icons of files: tests, Docker files, JSON and Markdown have their own.
import { Braces, Container, File, FileText, FlaskConical } from "lucide-react";
import { fileName } from "./language";

export function fileKind(path: string): "test" | "docker" | "json" | "markdown" | "file" {
  const name = fileName(path).toLowerCase();
  if (/\.(test|spec)\.[a-z]+$/.test(name) || name.startsWith("test_")) return "test";
  if (name === "dockerfile" || name.startsWith("docker-compose")) return "docker";
  if (name.endsWith(".json") || name.endsWith(".jsonc")) return "json";
  if (name.endsWith(".md") || name.endsWith(".mdx")) return "markdown";
  return "file";
}

export function FileIcon({ path }: { path: string }) {
  const k = fileKind(path);
  const props = { size: 14, className: "shrink-0 text-text-muted", "data-kind": k };
  if (k === "test") return <FlaskConical {...props} />;
  if (k === "docker") return <Container {...props} />;
  if (k === "json") return <Braces {...props} />;
  if (k === "markdown") return <FileText {...props} />;
  return <File {...props} />;
}
