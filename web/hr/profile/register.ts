// What the personal records lend the rest of the app at start: the record cards in the employee
// views' slots, "Edit my details", and the settings section `account` (My Account). Each loads on
// first use.
import { createElement, type ComponentType } from "react";
import { lazyModule, useLoaded } from "@/shell/lazy-module";
import { registerSettingsSection } from "@/shell/settings-sections";
import { registerEditMyDetails, registerRecordSection, type EditMyDetailsProps, type RecordSectionId, type RecordSectionProps } from "../kit/profile-slots";
import type { RecordCardProps } from "./RecordCard";

const SLOTS: RecordSectionId[] = ["addresses", "contacts", "family", "education", "experience", "bank", "statutory", "skills"];

const card = lazyModule(() => import("./RecordCard").then((m) => ({ default: m.RecordCard as ComponentType })));
const mine = lazyModule(() => import("./EditMyDetails").then((m) => ({ default: m.EditMyDetails as ComponentType })));

function slot(kind: RecordSectionId) {
  return function RecordSlot({ employee, profile, canEdit, hideEmpty }: RecordSectionProps) {
    const C = useLoaded(card) as ComponentType<RecordCardProps> | null;
    return C ? createElement(C, { kind, employeeId: employee.id, profile, canEdit, hideEmpty }) : null;
  };
}

// Not a lazy component: a suspended boundary would hold its empty fallback for 300 ms however fast
// the chunk came.
const account = lazyModule(() => import("./MyAccount"));

function MyAccountSection() {
  const C = useLoaded(account);
  return C ? createElement(C) : null;
}

function MyDetails(props: EditMyDetailsProps) {
  const C = useLoaded(mine) as ComponentType<EditMyDetailsProps> | null;
  return C ? createElement(C, props) : null;
}

export function registerProfile(): void {
  for (const id of SLOTS) registerRecordSection(id, slot(id));
  registerEditMyDetails(MyDetails);
  registerSettingsSection("account", MyAccountSection, () => account.load().catch(() => undefined));
}
