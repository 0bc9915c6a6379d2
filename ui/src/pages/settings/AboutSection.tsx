import { Globe, Mail } from "lucide-react";
import { api, Button } from "../../shared";
import type { DeveloperLink } from "../../shared";
import { toastError } from "../../stores/app-store";
import { useAppVersion } from "./use-settings-data";

// The maker's addresses as the links show them (the program opens its own copies).
const WEBSITE = "brenmoor.com/orvanta";
const EMAIL = "hello@brenmoor.com";

const openLink = (kind: DeveloperLink) => void api.openDeveloperLink(kind).catch(toastError);

export function AboutSection() {
  const version = useAppVersion();
  return (
    <div>
      <div className="flex items-center gap-4">
        <img src="/cassette.svg" alt="" width={56} height={56} />
        <div className="flex items-baseline gap-2">
          <span className="font-display text-2xl font-bold">Orvanta</span>
          {version ? <span className="text-xs text-dim">Version {version}</span> : null}
        </div>
      </div>
      <p className="mt-3 text-sm text-muted">Your music library on a cassette deck: made for Tamil film music and everything else you love.</p>
      <div className="mt-4 flex flex-wrap gap-2 rounded-xl border border-line p-3">
        <Button onClick={() => openLink("website")}>
          <Globe size={15} /> {WEBSITE}
        </Button>
        <Button variant="ghost" onClick={() => openLink("email")}>
          <Mail size={15} /> {EMAIL}
        </Button>
      </div>
    </div>
  );
}
