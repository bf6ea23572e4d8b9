// The mail view's setup tabs, each a panel of its own under the view's frame.
import type { Mailbox } from "../types";
import { AccountsTab } from "./Accounts";
import { AdminTab } from "./Admin";
import { ContactsTab } from "./Contacts";
import { DomainsTab } from "./Domains";
import { MigrationTab } from "./Migration";
import { SettingsTab } from "./Settings";

export function SetupTab({ tab, mailbox, mailboxes }: { tab: string; mailbox: Mailbox | null; mailboxes: Mailbox[] }) {
  const panel = () => {
    switch (tab) {
      case "accounts":
        return <AccountsTab mailboxes={mailboxes} />;
      case "domains":
        return <DomainsTab />;
      case "migration":
        return <MigrationTab mailboxes={mailboxes} />;
      case "settings":
        return <SettingsTab mailbox={mailbox} />;
      case "contacts":
        return <ContactsTab />;
      case "admin":
        return <AdminTab />;
      default:
        return null;
    }
  };
  return (
    <div data-testid={`email-tab-${tab}`} className="min-h-0 flex-1 overflow-auto p-4">
      {panel()}
    </div>
  );
}
