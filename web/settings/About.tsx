import { useEffect, useRef, useState } from "react";
import { ArrowLeft } from "lucide-react";
import { INTERFACE_VERSION, appVersion } from "@/native/version";
import { updatesWork } from "@/desktop/update/controller";
import { openExternal } from "@/native/opener";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { LAST_UPDATED, LEGAL_DOCS, type LegalDoc } from "./legal";
import { CHECK_LINES, startUpdateCheck, type CheckState } from "./rules";

type CardDef = { title: string; lines: [string, string]; action: string; run: () => void };

function LegalPage({ doc, onBack }: { doc: LegalDoc; onBack: () => void }) {
  return (
    <article className="rounded-lg border border-border bg-surface p-6">
      <Button variant="ghost" onClick={onBack}>
        <ArrowLeft size={16} /> Back to About
      </Button>
      <h2 className="mt-4 text-xl font-semibold">{doc.title}</h2>
      <p className="text-sm text-text-muted">{"Last updated: " + LAST_UPDATED}</p>
      {doc.sections.map((s, i) => (
        <section key={s.heading} className="mt-5">
          <h3 className="font-medium">{`${i + 1}. ${s.heading}`}</h3>
          <p className="mt-1 text-sm text-text-secondary">{s.body}</p>
          {s.points ? (
            <ul className="mt-1 list-disc pl-5 text-sm text-text-secondary">
              {s.points.map((p) => (
                <li key={p}>{p}</li>
              ))}
            </ul>
          ) : null}
        </section>
      ))}
    </article>
  );
}

export function AboutSection() {
  const [version, setVersion] = useState(INTERFACE_VERSION);
  const [check, setCheck] = useState<CheckState>("idle");
  const [doc, setDoc] = useState<LegalDoc | null>(null);
  const stop = useRef<(() => void) | null>(null);
  const top = useRef<HTMLDivElement>(null);
  const setActiveView = useMainStore((s) => s.setActiveView);
  const canUpdate = updatesWork();

  useEffect(() => {
    let live = true;
    void appVersion().then((v) => live && setVersion(v));
    return () => {
      live = false;
      stop.current?.();
    };
  }, []);
  // Opening a document and coming back both start at the top.
  useEffect(() => {
    top.current?.scrollIntoView?.({ block: "start" });
  }, [doc]);

  const runCheck = () => {
    stop.current?.();
    stop.current = startUpdateCheck(setCheck);
  };

  const cards: CardDef[] = [
    {
      title: "What's New",
      lines: ["See the latest features,", "improvements and fixes."],
      action: "View Release Notes",
      run: () => (canUpdate ? runCheck() : void openExternal(__CORVANTA_PROFILE__.publicWebOrigin)),
    },
    {
      title: "Documentation",
      lines: ["Learn how to get the most", "out of Corvanta."],
      action: "Open Docs",
      run: () => setActiveView("help", { helpTab: "tutorials" }),
    },
    { title: "Support", lines: ["Need help? Our team", "is here for you."], action: "Get Support", run: () => setActiveView("help", { helpTab: "contact" }) },
    { title: "Privacy Policy", lines: ["How we collect, use, and", "protect your data."], action: "Read Policy", run: () => setDoc(LEGAL_DOCS.privacy) },
    { title: "Terms of Service", lines: ["The rules that govern use", "of Corvanta."], action: "Read Terms", run: () => setDoc(LEGAL_DOCS.terms) },
    { title: "Licenses", lines: ["Open-source licenses for", "bundled software."], action: "View Licenses", run: () => setDoc(LEGAL_DOCS.licenses) },
    {
      title: "Acknowledgments",
      lines: ["The projects and people that", "make Corvanta possible."],
      action: "View Credits",
      run: () => setDoc(LEGAL_DOCS.acknowledgments),
    },
  ];

  return (
    <div ref={top} className="scroll-mt-4">
      {doc ? (
        <LegalPage doc={doc} onBack={() => setDoc(null)} />
      ) : (
        <div className="flex flex-col gap-5">
          <header className="rounded-lg border border-border bg-surface p-6 text-center">
            <img src="/corvanta-mark.svg" alt="Corvanta" width={56} height={56} className="mx-auto" />
            <p className="mt-3 text-xs font-semibold tracking-[0.2em] text-primary">PEOPLE. PROJECTS. INTELLIGENCE</p>
            <h2 className="mt-1 text-2xl font-semibold">Build. Collaborate. Achieve.</h2>
            <p className="mx-auto mt-2 max-w-xl text-sm text-text-secondary">
              Corvanta is an intelligent project and team collaboration platform that brings people, projects and knowledge together — helping organizations
              work smarter and achieve more.
            </p>
            <p className="mt-3 flex flex-wrap justify-center gap-x-4 text-[11px] font-semibold tracking-widest text-text-muted">
              {["PEOPLE", "PROJECTS", "INTELLIGENCE", "A BRIGHTER", "TOMORROW"].map((w) => (
                <span key={w}>{w}</span>
              ))}
            </p>
            <p className="mt-4 text-sm font-medium" data-testid="about-version">
              {"Version " + version}
            </p>
            <p role="status" className="text-sm text-text-muted">
              {CHECK_LINES[check]}
            </p>
            {canUpdate ? (
              <Button className="mt-3" disabled={check === "checking"} onClick={runCheck}>
                {check === "checking" ? "Checking..." : "Check for Updates"}
              </Button>
            ) : null}
          </header>
          <div className="grid grid-cols-1 gap-3 md:grid-cols-2 xl:grid-cols-3">
            {cards.map((c) => (
              <div key={c.title} className="flex flex-col rounded-lg border border-border bg-surface p-4">
                <h3 className="font-medium">{c.title}</h3>
                <p className="mt-1 flex-1 text-sm text-text-muted">
                  {c.lines[0]}
                  <br />
                  {c.lines[1]}
                </p>
                <div className="mt-3">
                  <Button variant="secondary" onClick={c.run}>
                    {c.action}
                  </Button>
                </div>
              </div>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
