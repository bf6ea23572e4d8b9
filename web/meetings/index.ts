// What other areas use of meetings: the iCalendar builder and Google link (guest join reuses them
// with its own uid, description, end and reminder) and the join-text parsing.
export { buildIcs, escapeIcsText, foldIcsLine, googleCalendarUrl, icsFileName, icsTime, type IcsEvent } from "./ical";
export { meetingIdOfToken, parseGuestToken, parseJoinText } from "./join";
// The member path of a guest link: the meeting read and the page that opens it.
export { getMeeting } from "./api";
export { openMeeting } from "./open";
