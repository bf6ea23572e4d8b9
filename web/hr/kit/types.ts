// The HR records as the service sends them; optional keys may be absent.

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

export interface Named {
  name?: string | null;
}

export interface Employee {
  id: string;
  userId?: string | null;
  membershipId?: string | null;
  firstName: string;
  lastName: string;
  workEmail?: string | null;
  personalEmail?: string | null;
  phone?: string | null;
  avatarFileId?: string | null;
  departmentId?: string | null;
  department?: Named | null;
  departmentName?: string | null;
  designationId?: string | null;
  designation?: { title?: string | null; name?: string | null } | null;
  designationName?: string | null;
  managerEmployeeId?: string | null;
  manager?: { firstName?: string | null; lastName?: string | null } | null;
  joiningDate?: string | null;
  confirmationDate?: string | null;
  dateOfBirth?: string | null;
  employmentType?: string | null;
  employeeNumber?: string | null;
  status?: string | null;
  gender?: string | null;
  address?: string | null;
  emergencyContactName?: string | null;
  emergencyContactPhone?: string | null;
  salary?: Salary | null;
  offboardingCases?: Array<{ status: string }> | null;
  location?: Named | null;
  grade?: Named | null;
  businessUnit?: Named | null;
  createdAt?: string | null;
}

/** An organisation member without an employee record, shown in the directory as a draft. */
export interface DraftEmployee {
  id: string;
  userId: string;
  membershipId: string;
  firstName: string;
  lastName: string;
  workEmail: string | null;
  avatarFileId: string | null;
  roleName: string;
  createdAt: string;
  draft: true;
}

export interface Department {
  id: string;
  name: string;
  description?: string | null;
  isActive?: boolean | null;
  memberCount?: number | null;
  createdAt?: string | null;
}

export interface Designation {
  id: string;
  title?: string | null;
  name?: string | null;
  level?: string | null;
  departmentId?: string | null;
  departmentName?: string | null;
  isActive?: boolean | null;
  memberCount?: number | null;
  createdAt?: string | null;
}

export interface HrOverview {
  totalEmployees: number;
  presentToday: number;
  pendingLeaveRequests: number;
  pendingCorrections: number;
  byDepartment: Array<{ name: string; count: number }>;
}

export interface LeaveRequest {
  id: string;
  employeeId: string;
  employeeName?: string | null;
  leaveType?: string | { name?: string | null } | null;
  leaveTypeName?: string | null;
  startDate: string;
  endDate: string;
  status: string;
}

export interface AttendanceCorrection {
  id: string;
  employeeId: string;
  employeeName?: string | null;
  date: string;
  status: string;
}

export interface EmployeeDocument {
  id: string;
  name?: string | null;
  fileId?: string | null;
  category?: string | null;
  employeeId?: string;
  expiresAt?: string | null;
  uploadedBy?: string | null;
  createdAt?: string;
  file?: { id?: string; originalName?: string | null; mimeType?: string | null; size?: number | null } | null;
}

export interface HrRole {
  id: string;
  name: string;
  roleCategory?: string;
  isDefault?: boolean;
  isSuperAdmin?: boolean;
}

/** An emergency contact of the profile (the structured list). */
export interface EmergencyContact {
  id: string;
  name: string;
  relationship?: string | null;
  phone: string;
  email?: string | null;
  isPrimary?: boolean | null;
}

export interface EmployeeSkill {
  id: string;
  skill?: { id?: string; name?: string | null } | null;
  proficiency?: string | null;
  yearsExperience?: number | null;
  certifiedAt?: string | null;
}

export interface StatutoryProfile {
  countryCode?: string | null;
  taxId?: string | null;
  taxRegime?: string | null;
  pfNumber?: string | null;
  esiNumber?: string | null;
  aadhaarNumber?: string | null;
  passportNumber?: string | null;
  ptState?: string | null;
}

type ProfileRecord = { id: string } & Record<string, unknown>;

/**
 * An employee's personal records in one reply. `bankAccounts` and `statutoryProfile` are left out
 * for viewers who may not see them; `statutoryProfile` is null when none exists.
 */
export interface EmployeeProfile {
  addresses: ProfileRecord[];
  emergencyContacts: EmergencyContact[];
  familyMembers: ProfileRecord[];
  educations: ProfileRecord[];
  workExperiences: ProfileRecord[];
  skills: EmployeeSkill[];
  bankAccounts?: ProfileRecord[];
  statutoryProfile?: StatutoryProfile | null;
}
