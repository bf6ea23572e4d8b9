// The two exports, written with the core's CSV writer.
import { toCsv } from "@/files/csv";
import { sessionWhen } from "./dates";
import type { TalentRow } from "./talent";
import type { InterviewSession } from "./types";

export const TALENT_HEADER = ["Name", "Email", "Phone", "Location", "Status", "Role", "Stage", "Engagement"];
export const talentCsv = (rows: readonly TalentRow[]) =>
  toCsv(
    TALENT_HEADER,
    rows.map((r) => [r.candidate.name, r.candidate.email, r.candidate.phone, r.candidate.location, r.candidate.status, r.role, r.stage, r.engagement]),
  );

export const RESULT_LABEL: Record<string, string> = { pass: "Pass", fail: "Fail", no_show: "No show", cancelled: "Cancelled" };
export const SESSION_HEADER = ["Candidate", "Email", "Role", "Type", "Date", "Time", "Status", "Result", "Notes"];
export const sessionsCsv = (rows: readonly InterviewSession[]) =>
  toCsv(
    SESSION_HEADER,
    rows.map((s) => {
      const when = sessionWhen(s);
      return [
        s.candidate?.name,
        s.candidate?.email,
        s.jobOpening?.title,
        s.interviewType.replace(/_/g, " "),
        when.date,
        when.time,
        s.status,
        s.result ? (RESULT_LABEL[s.result] ?? s.result) : "",
        s.resultNotes,
      ];
    }),
  );
