import { useMemberContext } from "@/shell/member-context";
import { usePreferenceMutation, usePreferencesQuery } from "./Appearance";
import { meetingSwitch } from "./rules";
import { ErrorLine, LabelledSwitch, SectionCard } from "./Switch";

export function MeetingsSection() {
  const member = useMemberContext()?.member;
  const prefs = usePreferencesQuery();
  const { save, saving, error } = usePreferenceMutation("Couldn't save your meeting preferences.", false);
  const sw = meetingSwitch(prefs.data?.aiMomEnabled as boolean | undefined, member, saving || !prefs.data);
  return (
    <SectionCard title="Meetings">
      <LabelledSwitch
        label="Generate AI minutes of meeting"
        note="When enabled, Corvanta prepares a reviewable MOM after meetings you organize."
        checked={sw.checked}
        disabled={sw.disabled}
        onChange={(v) => save({ aiMomEnabled: v })}
      />
      {sw.note ? <p className="mt-2 text-sm text-text-muted">{sw.note}</p> : null}
      <ErrorLine text={error} />
    </SectionCard>
  );
}
