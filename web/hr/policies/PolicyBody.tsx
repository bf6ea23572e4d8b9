// A policy body drawn from the tokenizer's model as React elements; links open through the system's
// link opener. Plain bodies keep their line breaks.
import type { ReactNode } from "react";
import { openExternal } from "@/native/opener";
import { tokenizePolicy, type Block, type Run } from "./markup";

function RunView({ run }: { run: Run }) {
  let node: ReactNode = run.text;
  if (run.bold) node = <strong>{node}</strong>;
  if (run.italic) node = <em>{node}</em>;
  if (run.underline) node = <u>{node}</u>;
  if (run.strike) node = <s>{node}</s>;
  if (run.color) node = <span style={{ color: run.color }}>{node}</span>;
  if (run.href) {
    const href = run.href;
    node = (
      <a
        href={href}
        className="text-primary underline"
        onClick={(e) => {
          e.preventDefault();
          void openExternal(href);
        }}
      >
        {node}
      </a>
    );
  }
  return <>{node}</>;
}

const runs = (list: Run[]) => list.map((r, i) => <RunView key={i} run={r} />);

function BlockView({ block }: { block: Block }) {
  switch (block.kind) {
    case "rule":
      return <hr className="my-3 border-border" />;
    case "list": {
      const items = block.items.map((it, i) => <li key={i}>{runs(it)}</li>);
      return block.ordered ? <ol className="ml-6 list-decimal">{items}</ol> : <ul className="ml-6 list-disc">{items}</ul>;
    }
    case "table":
      return (
        <table className="my-2 border-collapse text-sm">
          <tbody>
            {block.rows.map((row, i) => (
              <tr key={i}>
                {row.map((cell, j) =>
                  cell.header ? (
                    <th key={j} className="border border-border px-2 py-1 text-left">
                      {runs(cell.runs)}
                    </th>
                  ) : (
                    <td key={j} className="border border-border px-2 py-1">
                      {runs(cell.runs)}
                    </td>
                  ),
                )}
              </tr>
            ))}
          </tbody>
        </table>
      );
    default: {
      const style = block.align ? { textAlign: block.align } : undefined;
      const content = runs(block.runs);
      if (block.kind === "h2")
        return (
          <h2 className="mt-3 text-lg font-semibold" style={style}>
            {content}
          </h2>
        );
      if (block.kind === "h3")
        return (
          <h3 className="mt-2 font-semibold" style={style}>
            {content}
          </h3>
        );
      if (block.kind === "quote")
        return (
          <blockquote className="border-l-4 border-border pl-3 italic" style={style}>
            {content}
          </blockquote>
        );
      return (
        <p className="whitespace-pre-wrap" style={style}>
          {content}
        </p>
      );
    }
  }
}

export function PolicyBody({ body }: { body: string }) {
  if (!body.trim()) return <p className="text-sm text-text-secondary">No policy content.</p>;
  if (!body.includes("<")) return <div className="whitespace-pre-wrap text-sm">{body}</div>;
  return (
    <div className="space-y-2 text-sm" data-testid="policy-body">
      {tokenizePolicy(body).map((b, i) => (
        <BlockView key={i} block={b} />
      ))}
    </div>
  );
}
