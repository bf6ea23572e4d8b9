// The learning reads the screens share, with the organisation's day: the user's own lists when an
// employee id is given, else everything the caller may see.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { dayIn, dayOf, getDisplayTimeZone } from "@/api/timezone";
import { useOrg } from "../kit/time-api";
import { getAssessments, getCertifications, getCourses, getLearningAttempts, getTrainingAssignments, learningKeys, refreshLearning } from "./api";

export function useLearning(employeeId?: string) {
  const org = useOrg();
  const qc = useQueryClient();
  const p = employeeId ? { employeeId } : {};
  const zone = getDisplayTimeZone();
  return {
    courses: useQuery({ queryKey: learningKeys.courses(org), queryFn: getCourses }),
    assignments: useQuery({ queryKey: learningKeys.assignments(org, p), queryFn: () => getTrainingAssignments(p) }),
    assessments: useQuery({ queryKey: learningKeys.assessments(org), queryFn: () => getAssessments() }),
    attempts: useQuery({ queryKey: learningKeys.attempts(org), queryFn: () => getLearningAttempts() }),
    certifications: useQuery({ queryKey: learningKeys.certifications(org, p), queryFn: () => getCertifications(p) }),
    today: dayIn(new Date(), zone),
    dayOf: (v: string) => dayOf(v, zone) ?? v.slice(0, 10),
    refresh: () => refreshLearning(qc),
  };
}
