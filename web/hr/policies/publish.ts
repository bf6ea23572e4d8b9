// "Save as Draft" and "Publish & Assign" as steps that remember what already happened: a retry after
// a failed assignment or publication goes on from the created policy instead of creating another.
import type { NewPolicy } from "./api";

export interface PublishProgress {
  policyId: string | null;
  assigned: boolean;
  published: boolean;
}

export const NO_PROGRESS: PublishProgress = { policyId: null, assigned: false, published: false };

export interface PublishCalls {
  create(body: NewPolicy): Promise<{ id: string }>;
  assign(policyId: string, employeeIds: string[], dueDate: string | null): Promise<unknown>;
  publish(policyId: string, dueDate: string | null): Promise<unknown>;
}

/**
 * Runs the steps not yet done, reporting progress after each one so the dialog keeps it when a later
 * step throws.
 */
export async function savePolicy(
  body: NewPolicy,
  employeeIds: string[],
  publish: boolean,
  from: PublishProgress,
  calls: PublishCalls,
  progress: (p: PublishProgress) => void,
): Promise<PublishProgress> {
  let p = { ...from };
  if (!p.policyId) {
    p = { ...p, policyId: (await calls.create(body)).id };
    progress(p);
  }
  if (body.audience === "assigned" && employeeIds.length && !p.assigned) {
    await calls.assign(p.policyId!, employeeIds, body.signatureDueDate);
    p = { ...p, assigned: true };
    progress(p);
  }
  if (publish && !p.published) {
    await calls.publish(p.policyId!, body.signatureDueDate);
    p = { ...p, published: true };
    progress(p);
  }
  return p;
}

export interface FormCheck {
  title: string;
  category: string;
  dueDate: string;
  audience: NewPolicy["audience"];
  departmentId: string;
  employeeIds: string[];
  manage: boolean;
}

/** Why the form cannot be saved (draft) or published, or null. */
export function formRefusal(f: FormCheck, publish: boolean): string | null {
  if (!publish) return f.title.trim() ? null : "Enter a title first";
  const audienceOk = f.audience === "all" || (f.audience === "department" ? !!f.departmentId : f.employeeIds.length > 0);
  return f.manage && f.title.trim() && f.category.trim() && f.dueDate && audienceOk ? null : "Title, signature due date and a valid audience are required";
}
