// Starts the service double on 127.0.0.1:$PORT (default 3000) and prints the seeded sign-ins.
import { startDouble } from "./server.ts";
import { SOCIAL_USERS } from "./social/seed.ts";

const port = Number(process.env.PORT ?? 3000);
const double = await startDouble({ port, host: process.env.HOST ?? "127.0.0.1" });
const s = double.seed;
console.log(`service double listening on ${double.url}`);
console.log(`sign in with any seeded user and password "${s.password}":`);
console.log(`  ${s.users.admin}   (owner of two organisations)`);
console.log(`  ${s.users.mfa}  (two-factor: TOTP secret ${s.mfaSecret}, recovery codes ${s.recoveryCodes.join(" ")})`);
console.log(`  ${s.users.enroll}  (must enrol two-factor)`);
console.log(`  ${s.users.temp}  (must change the temporary password)`);
console.log(`  ${s.users.hr}, ${s.users.member}, ${s.users.recruiter}, ${s.users.guest}  (HR, member, recruiter, guest roles)`);
console.log(`  ${s.users.noorg}  (no organisation yet)`);
console.log(
  `  ${Object.values(SOCIAL_USERS)
    .map((u) => u.email)
    .join(", ")}  (Northwind Labs' social manager, editor, approver, post contributor)`,
);

const stop = async () => {
  await double.close();
  process.exit(0);
};
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
