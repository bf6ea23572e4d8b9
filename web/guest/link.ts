// A guest link's token and the meeting id inside it. The parsing is the join dialog's, so a link
// pasted there and one opened here are read the same way.
export { meetingIdOfToken, parseGuestToken as parseGuestLink } from "@/calls/join";
