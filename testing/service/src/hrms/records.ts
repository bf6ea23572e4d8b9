// The HR records of every organisation: employees, the department and designation catalogues,
// the named structure entries employees are assigned to (locations, grades, units), attendance,
// corrections, leave, and the on- and offboarding cases, with the rules every HR module shares.

export interface Salary {
  base: number;
  hra?: number;
  specialAllowance?: number;
  otherAllowances?: number;
  professionalTax?: number;
  annualTaxableDeductions?: number;
  pfEnabled?: boolean;
  esiEnabled?: boolean;
  currency?: string;
}

export interface Employee {
  id: string;
  organisationId: string;
  userId: string | null;
  membershipId: string | null;
  firstName: string;
  lastName: string;
  workEmail: string | null;
  personalEmail: string | null;
  phone: string | null;
  avatarFileId: string | null;
  departmentId: string | null;
  designationId: string | null;
  managerEmployeeId: string | null;
  locationId: string | null;
  gradeId: string | null;
  businessUnitId: string | null;
  joiningDate: string | null;
  confirmationDate: string | null;
  dateOfBirth: string | null;
  employmentType: string;
  employeeNumber: string | null;
  status: "active" | "inactive" | "terminated";
  gender: string | null;
  address: string | null;
  emergencyContactName: string | null;
  emergencyContactPhone: string | null;
  salary: Salary | null;
  createdAt: string;
  updatedAt: string;
}

/** A record with nothing but its names: every other field empty, employed full time, active. */
export function blankEmployee(id: string, organisationId: string, firstName: string, lastName: string, createdAt: string): Employee {
  return {
    id,
    organisationId,
    userId: null,
    membershipId: null,
    firstName,
    lastName,
    workEmail: null,
    personalEmail: null,
    phone: null,
    avatarFileId: null,
    departmentId: null,
    designationId: null,
    managerEmployeeId: null,
    locationId: null,
    gradeId: null,
    businessUnitId: null,
    joiningDate: null,
    confirmationDate: null,
    dateOfBirth: null,
    employmentType: "full_time",
    employeeNumber: null,
    status: "active",
    gender: null,
    address: null,
    emergencyContactName: null,
    emergencyContactPhone: null,
    salary: null,
    createdAt,
    updatedAt: createdAt,
  };
}

export interface Department {
  id: string;
  organisationId: string;
  name: string;
  description: string | null;
  isActive: boolean;
  createdAt: string;
}

export interface Designation {
  id: string;
  organisationId: string;
  title: string;
  level: string | null;
  departmentId: string | null;
  isActive: boolean;
  createdAt: string;
}

/** A location, job grade or business unit: what an employee is assigned to by name. */
export interface NamedEntry {
  id: string;
  organisationId: string;
  name: string;
  code: string | null;
  isActive: boolean;
  createdAt: string;
  [more: string]: unknown;
}

export interface Attendance {
  id: string;
  employeeId: string;
  date: string;
  checkInAt: string | null;
  checkOutAt: string | null;
  /** Set while a break (a presence state) runs. */
  breakStartedAt: string | null;
  /** Finished breaks of the day. */
  breakMinutes: number;
  /** Net worked minutes, fixed at check-out. */
  workMinutes: number | null;
  status: string;
  presenceStatus: string | null;
  createdAt: string;
}

export interface Correction {
  id: string;
  employeeId: string;
  employeeName: string;
  attendanceId: string | null;
  date: string;
  requestedCheckInAt: string | null;
  requestedCheckOutAt: string | null;
  reason: string;
  status: "pending" | "approved" | "rejected";
  reviewNote: string | null;
  createdAt: string;
}

export interface LeaveType {
  id: string;
  organisationId: string;
  name: string;
  code: string;
  annualQuota: number | null;
  quotaPeriod: "month" | "year";
  accrual: string;
  isPaid: boolean;
  isActive: boolean;
  encashable: boolean;
  encashmentCap: number | null;
  carryForward: number;
  maxConsecutiveDays: number | null;
  createdAt: string;
}

export interface Holiday {
  id: string;
  organisationId: string;
  name: string;
  date: string;
  isRecurring: boolean;
  createdAt: string;
}

/** An employee's allocation of one leave type; what is used is counted from approved requests on top. */
export interface LeaveAllocation {
  employeeId: string;
  leaveTypeId: string;
  entitled: number;
  /** Days used before the requests the service holds (carried over from an earlier system). */
  openingUsed: number;
}

export interface LeaveRequest {
  id: string;
  organisationId: string;
  employeeId: string;
  employeeName: string;
  leaveTypeId: string;
  startDate: string;
  endDate: string;
  days: number;
  reason: string | null;
  status: "pending" | "manager_approved" | "approved" | "rejected" | "cancelled";
  reviewNote: string | null;
  createdAt: string;
}

export interface Encashment {
  id: string;
  organisationId: string;
  employeeId: string;
  employeeName: string;
  leaveTypeId: string;
  days: number;
  reason: string | null;
  status: "pending" | "approved" | "rejected" | "paid";
  reviewNote: string | null;
  createdAt: string;
}

export interface CalendarEvent {
  id: string;
  organisationId: string;
  title: string;
  description: string | null;
  startAt: string;
  endAt: string;
  allDay: boolean;
  type: string;
  visibility: "organisation" | "private";
  createdBy: string;
  createdAt: string;
}

export interface LifecycleCase {
  id: string;
  organisationId: string;
  employeeId: string | null;
  status: string;
  createdAt: string;
  [more: string]: unknown;
}

/** An emergency contact kept for an employee (the structured list of the profile). */
export interface EmergencyContact {
  id: string;
  employeeId: string;
  name: string;
  relationship: string | null;
  phone: string;
  email: string | null;
  isPrimary: boolean;
}

/** A skill on an employee's profile. */
export interface EmployeeSkill {
  id: string;
  employeeId: string;
  skill: { id: string; name: string };
  proficiency: "beginner" | "intermediate" | "advanced" | "expert";
  yearsExperience: number | null;
  certifiedAt: string | null;
}

export interface HrData {
  employees: Employee[];
  departments: Department[];
  designations: Designation[];
  locations: NamedEntry[];
  grades: NamedEntry[];
  businessUnits: NamedEntry[];
  attendance: Attendance[];
  corrections: Correction[];
  leaveTypes: LeaveType[];
  holidays: Holiday[];
  leaveBalances: LeaveAllocation[];
  leaveRequests: LeaveRequest[];
  encashments: Encashment[];
  calendarEvents: CalendarEvent[];
  onboarding: LifecycleCase[];
  offboarding: LifecycleCase[];
  onboardingTemplates: OnboardingTemplate[];
  preboarding: LifecycleCase[];
  probation: LifecycleCase[];
  alumni: AlumniRecord[];
  emergencyContacts: EmergencyContact[];
  employeeSkills: EmployeeSkill[];
}

const OPEN_EXIT = ["initiated", "in_progress"];

/** Exit cases still running: they make the record count as terminated and lock its status. */
export const openExits = (d: HrData, employeeId: string) => d.offboarding.filter((c) => c.employeeId === employeeId && OPEN_EXIT.includes(c.status));

export const fullName = (e: Employee) => `${e.firstName} ${e.lastName}`.trim();

export const effectiveStatus = (d: HrData, e: Employee): string => (e.status === "terminated" || openExits(d, e.id).length ? "terminated" : e.status);

/** Employees who still hold an assignment: a terminated record no longer blocks a catalogue entry. */
export const assignedTo = (d: HrData, key: "departmentId" | "designationId" | "locationId" | "gradeId" | "businessUnitId", id: string) =>
  d.employees.filter((e) => e[key] === id && e.status !== "terminated");

/** A checklist item of an on- or offboarding or a preboarding. */
export interface LifecycleTask {
  id: string;
  title: string;
  description?: string | null;
  category: string | null;
  status: string;
  dueDate?: string | null;
  completedAt: string | null;
  completedBy?: string | null;
  assigneeRole?: string;
  assigneeUserId?: string | null;
  metadata?: { attachments: Array<{ fileId: string; name: string }> };
}

export interface OnboardingTemplate {
  id: string;
  organisationId: string;
  name: string;
  description: string | null;
  isActive: boolean;
  tasks: Array<{ title: string; description: string | null; category: string | null; dueDaysOffset: number | null; sortOrder: number }>;
  createdAt: string;
}

/** An on- or offboarding, a preboarding or a probation record, with its checklist. */
export interface LifecycleRecord extends LifecycleCase {
  tasks: LifecycleTask[];
}

export interface AlumniRecord {
  id: string;
  organisationId: string;
  employeeId: string;
  /** The leaver as he was, kept whether or not the record is still in the directory. */
  employee: { firstName: string; lastName: string; workEmail: string | null; personalEmail: string | null; employeeNumber: string | null };
  exitType: string | null;
  exitDate: string | null;
  designationName: string | null;
  departmentName: string | null;
  tenureDays: number | null;
  eligibleForRehire: boolean;
  status: "active" | "rehired" | "archived";
  notes: string | null;
  createdAt: string;
}
