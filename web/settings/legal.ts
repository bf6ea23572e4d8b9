// The About page's legal documents: titles, date and short product texts.
import { LICENSES } from "./licenses";

export interface LegalSection {
  heading: string;
  body: string;
  points?: string[];
}
export interface LegalDoc {
  id: "privacy" | "terms" | "licenses" | "acknowledgments";
  title: string;
  sections: LegalSection[];
}

export const LAST_UPDATED = "September 1, 2025";

export const LEGAL_DOCS: Record<LegalDoc["id"], LegalDoc> = {
  privacy: {
    id: "privacy",
    title: "Privacy Policy",
    sections: [
      {
        heading: "Information We Collect",
        body: "Your account details, the content you create in your organisation's workspace, and technical data such as your device, sign-in times and the version of the app you use.",
      },
      {
        heading: "How We Use Your Information",
        body: "To run the service for your organisation: delivering messages and files, keeping you signed in securely, and improving reliability.",
      },
      {
        heading: "Data Storage and Security",
        body: "Data is stored with your organisation's provider and sent encrypted. Sign-in tokens on this device are kept in the system's secure storage.",
      },
      {
        heading: "Sharing and Disclosure",
        body: "We do not sell your data. It is shared only within your organisation as its settings allow, or where the law requires.",
      },
      {
        heading: "Your Rights and Choices",
        body: "You can review and correct your profile, sign out of other sessions, and ask your organisation's administrator to export or delete your data.",
      },
      { heading: "Changes to This Policy", body: "When this policy changes we update the date above and, for important changes, tell you in the app." },
    ],
  },
  terms: {
    id: "terms",
    title: "Terms of Service",
    sections: [
      { heading: "Acceptance of Terms", body: "By using Corvanta you agree to these terms and to your organisation's own policies." },
      {
        heading: "Description of Service",
        body: "Corvanta provides messaging, meetings, files, projects and people tools for organisations and their members.",
      },
      {
        heading: "User Responsibilities",
        body: "You agree to:",
        points: [
          "Keep your account and its sign-in methods secure.",
          "Not use the service for anything unlawful or prohibited.",
          "Take responsibility for all activity under your account.",
        ],
      },
      { heading: "Intellectual Property", body: "The app and its design belong to Corvanta. What you create stays yours and your organisation's." },
      {
        heading: "Limitation of Liability",
        body: "The service is provided as it is; to the extent the law allows, Corvanta is not liable for indirect losses.",
      },
      { heading: "Changes to Terms", body: "We may update these terms; continued use after a change means you accept it." },
    ],
  },
  licenses: {
    id: "licenses",
    title: "Licenses",
    sections: [
      { heading: "Open Source Software", body: "Corvanta is built with open-source software. We thank every project listed below." },
      { heading: "Third-Party Licenses", body: "Components shipped with this version:", points: LICENSES.map((l) => `${l.name} ${l.version} — ${l.license}`) },
      {
        heading: "License Texts",
        body: "Each component's full licence text is included in its own distribution and is available on request from your administrator.",
      },
    ],
  },
  acknowledgments: {
    id: "acknowledgments",
    title: "Acknowledgments",
    sections: [
      { heading: "Open Source Community", body: "Thanks to the maintainers and contributors of the libraries this app relies on." },
      { heading: "Design and Icons", body: "Icons come from the Lucide project; the typeface is Inter." },
      { heading: "Our Users", body: "Thanks to every team whose feedback shapes Corvanta." },
    ],
  },
};
