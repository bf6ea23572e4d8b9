// The fixed answers of the FAQs tab.
export const FAQS: Array<{ id: string; question: string; answer: string }> = [
  {
    id: "reset-password",
    question: "How do I reset my password?",
    answer:
      "If you can still sign in, change your password in Settings > Privacy & security. If you're locked out, use the Forgot password link on the sign-in screen or ask an organisation admin to reset it.",
  },
  {
    id: "invite-member",
    question: "How do I invite a teammate?",
    answer:
      "Go to Settings > Organisation > Members or use the workspace switcher to invite by email. Choose the right role and optional workspace so they land with the correct permissions.",
  },
  {
    id: "create-workspace",
    question: "How do I create a workspace?",
    answer:
      "Open Settings > Organisation > Workspaces and click Create workspace. Workspaces let you group channels, projects, and meetings separately from other parts of the organisation.",
  },
  {
    id: "guest-access",
    question: "Can guests access channels and projects?",
    answer:
      "Yes. Guest and external roles can only access the channels, projects, and meetings they are explicitly added to. Their visibility is scoped per resource.",
  },
  {
    id: "permissions",
    question: "How are permissions decided?",
    answer:
      "Corvanta uses role-based access control. The owner has full access, while other members receive permissions from their assigned roles. Custom roles can be scoped to specific organisations, workspaces, or data.",
  },
  {
    id: "recordings",
    question: "Where are meeting recordings stored?",
    answer: "Recordings are saved to the organisation's file storage after a call ends. You can find them in the Drive view or in the meeting's detail panel.",
  },
  {
    id: "supported-platforms",
    question: "What platforms are supported?",
    answer: "Corvanta runs as a desktop app on macOS and Windows. A web experience and mobile apps are also available depending on your deployment.",
  },
  {
    id: "switch-org",
    question: "How do I switch organisations?",
    answer: "Click the organisation switcher (the people icon or current name) in the app rail to jump between organisations you belong to.",
  },
  {
    id: "contact-support",
    question: "How do I contact support?",
    answer: "Use the Support Tickets tab to submit an issue, attach relevant files, and track its status with your support team.",
  },
];
