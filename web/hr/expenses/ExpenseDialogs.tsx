// The expense dialogs both pages share: a new claim (its receipt uploaded first; caps and receipt rules
// are the service's, shown as its refusal) and HR's category editor.
import { useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { getDisplayTimeZone, dayIn } from "@/api/timezone";
import { uploadFile } from "@/desktop/upload";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { useOrg } from "../kit/time-api";
import { Choice } from "../kit/ui";
import { createExpenseCategory, expenseKeys, getExpenseCategories, submitExpenseClaim, updateExpenseCategory } from "./api";
import { fileSize, type Category } from "./rules";

interface Props {
  onClose(): void;
  onDone(): void;
}

export function ClaimDialog({ onClose, onDone, attachText }: Props & { attachText?: boolean }) {
  const org = useOrg();
  const categories = useQuery({ queryKey: expenseKeys.categories(org, false), queryFn: () => getExpenseCategories(false) });
  const [categoryId, setCategoryId] = useState("");
  const [date, setDate] = useState(() => dayIn(new Date(), getDisplayTimeZone()));
  const [title, setTitle] = useState("");
  const [amount, setAmount] = useState("");
  const [method, setMethod] = useState<"manual" | "payroll">("manual");
  const [description, setDescription] = useState("");
  const [file, setFile] = useState<File | null>(null);
  const [uploading, setUploading] = useState(false);
  const picker = useRef<HTMLInputElement>(null);
  const action = useDialogAction(true, "Couldn't submit the claim.");
  const run = () =>
    void action.run(async () => {
      let receiptFileId: string | null = null;
      if (file) {
        setUploading(true);
        try {
          receiptFileId = (await uploadFile(file)).id;
        } catch (e) {
          // Nothing is submitted without the receipt the user chose.
          throw new Error(errorMessage(e, "Couldn't upload the receipt."), { cause: e });
        } finally {
          setUploading(false);
        }
      }
      await submitExpenseClaim({
        categoryId: categoryId || null,
        title: title.trim(),
        description: description.trim(),
        amount: Number(amount),
        expenseDate: date,
        receiptFileId,
        reimbursementMethod: method,
      });
      onDone();
      onClose();
    });
  const options: Array<readonly [string, string]> = [
    ["", "Uncategorised"],
    ...(categories.data ?? []).map((c) => [c.id, `${c.name}${c.requiresReceipt ? " (receipt)" : ""}`] as const),
  ];
  const ready = title.trim() && amount !== "" && Number(amount) >= 0 && date;
  return (
    <Dialog open title="New expense claim" description="Claims go through manager and finance review before payment." onOpenChange={(o) => !o && onClose()}>
      <div className="space-y-3">
        <Choice label="Category" value={categoryId} onChange={setCategoryId} options={options} />
        <Field label="Date" type="date" value={date} onChange={(e) => setDate(e.target.value)} />
        <Field label="Title" placeholder="Client dinner, cab to airport…" value={title} onChange={(e) => setTitle(e.target.value)} />
        <Field label="Amount" type="number" min={0} step={0.01} value={amount} onChange={(e) => setAmount(e.target.value)} />
        <Choice
          label="Reimburse via"
          value={method}
          onChange={(v) => setMethod(v as "manual" | "payroll")}
          options={[
            ["manual", "Manual payment"],
            ["payroll", "Next payroll run"],
          ]}
        />
        <Field label="Description" value={description} onChange={(e) => setDescription(e.target.value)} />
        <div className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Receipt</span>
          <input
            ref={picker}
            type="file"
            aria-label="Receipt file"
            accept="image/*,application/pdf"
            className="hidden"
            onChange={(e) => setFile(e.target.files?.[0] ?? null)}
          />
          <Button variant="secondary" size="sm" className="self-start" onClick={() => picker.current?.click()}>
            {file ? `${file.name} (${fileSize(file.size)})` : attachText ? "Attach a receipt (PDF or image)" : "Choose a receipt"}
          </Button>
        </div>
        <ActionError text={action.error} />
        <div className="flex justify-end pt-1">
          <Button disabled={action.busy || !ready} onClick={run}>
            {uploading ? "Uploading…" : "Submit claim"}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

export function CategoryDialog({ category, onClose, onDone }: Props & { category: Category | null }) {
  const [name, setName] = useState(category?.name ?? "");
  const [code, setCode] = useState(category?.code ?? "");
  const [cap, setCap] = useState(String(category?.maxAmount ?? 0));
  const [receipt, setReceipt] = useState(category?.requiresReceipt ?? false);
  const [active, setActive] = useState(category?.isActive ?? true);
  const action = useDialogAction(true, "Couldn't save the category.");
  const run = () =>
    void action.run(async () => {
      const body = { name: name.trim(), maxAmount: Number(cap) || 0, requiresReceipt: receipt };
      if (category) await updateExpenseCategory(category.id, { ...body, isActive: active });
      else await createExpenseCategory({ ...body, code: code.trim() });
      onDone();
      onClose();
    });
  return (
    <Dialog
      open
      title={category ? "Edit expense category" : "New expense category"}
      description="Categories can carry per-claim caps and receipt requirements."
      onOpenChange={(o) => !o && onClose()}
    >
      <div className="space-y-3">
        <Field label="Name" placeholder="Travel" value={name} onChange={(e) => setName(e.target.value)} />
        <Field label="Code" placeholder="travel" value={code} disabled={!!category} onChange={(e) => setCode(e.target.value)} />
        <Field label="Per-claim cap (0 = unlimited)" type="number" min={0} value={cap} onChange={(e) => setCap(e.target.value)} />
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={receipt} onChange={(e) => setReceipt(e.target.checked)} /> Requires a receipt
        </label>
        {category && (
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={active} onChange={(e) => setActive(e.target.checked)} /> Active
          </label>
        )}
        <ActionError text={action.error} />
        <div className="flex justify-end pt-1">
          <Button disabled={action.busy || !name.trim() || (!category && !code.trim()) || Number(cap) < 0} onClick={run}>
            Save
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
