import { Loader2, Search, Speaker } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { api, Button } from "../../shared";
import type { Receiver } from "../../api";
import { useReveal } from "../../hooks/use-reveal";
import { toastError } from "../../stores/app-store";
import { receiverHost } from "./receiver-text";

function Spinner({ size = 15 }: { size?: number }) {
  return <Loader2 size={size} className="animate-spin" aria-hidden="true" />;
}

function NotFound() {
  return (
    <div className="mt-4 rounded-xl border border-line bg-raised/40 p-4 text-sm" data-receiver-answer="">
      <p className="font-medium text-cream">No Sony receiver found.</p>
      <ul className="mt-2 list-disc space-y-1 pl-5 text-xs leading-relaxed text-muted">
        <li>Check the receiver is on the same Wi-Fi/network as this computer.</li>
        <li>
          On the receiver, turn on <b>Network Standby</b> (Setup › Network Settings) so it answers while in standby.
        </li>
        <li>If this computer runs a firewall, let it accept answers from devices on your local network (SSDP, UDP).</li>
        <li>Or type its IP address with Enter Address… (shown in the receiver's network settings).</li>
      </ul>
    </div>
  );
}

/** Finding a receiver on the network, or typing its address. */
export function ReceiverConnectPanel({ onConnected }: { onConnected: (r: Receiver) => void }) {
  const [searching, setSearching] = useState(false);
  const [found, setFound] = useState<Receiver[] | null>(null);
  const [showForm, setShowForm] = useState(false);
  const [address, setAddress] = useState("");
  // The base URL being connected ("" for the typed address), or null.
  const [connecting, setConnecting] = useState<string | null>(null);
  // The address form when it opens, and a search's answer (the receivers
  // found, or the tips), are brought into view.
  const panel = useRef<HTMLDivElement>(null);
  const form = useRef<HTMLFormElement>(null);
  const reveal = useReveal();
  useEffect(() => {
    if (showForm) reveal(form.current);
  }, [showForm, reveal]);
  useEffect(() => {
    if (found !== null) reveal(panel.current?.querySelector("[data-receiver-answer]"));
  }, [found, reveal]);

  const find = async () => {
    setSearching(true);
    let list: Receiver[] = [];
    try {
      list = await api.receiverDiscover();
    } catch (e) {
      toastError(e);
    }
    setFound(list);
    setSearching(false);
  };

  const connect = async (key: string, baseUrl: string, name?: string, model?: string) => {
    setConnecting(key);
    try {
      const saved = await api.receiverConnect(baseUrl, name, model);
      onConnected(saved);
    } catch (e) {
      toastError(e);
    } finally {
      setConnecting(null);
    }
  };

  return (
    <div ref={panel} data-receiver-connect>
      <p className="text-sm leading-relaxed text-muted">
        Switch your Sony receiver's sound modes (Dolby Surround, DTS Neural:X, Direct…) from here. The receiver needs to be on the same
        network as this computer.
      </p>
      <div className="mt-4 flex flex-wrap gap-2">
        <Button variant="primary" onClick={find} disabled={searching}>
          {searching ? <Spinner /> : <Search size={15} />} Find Receiver
        </Button>
        <Button onClick={() => setShowForm((v) => !v)} aria-expanded={showForm}>
          Enter Address…
        </Button>
      </div>
      {showForm && (
        <form
          ref={form}
          className="mt-4 flex max-w-md items-end gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            if (address.trim() !== "" && connecting === null) connect("", address.trim());
          }}
        >
          <label className="flex flex-1 flex-col gap-1 text-xs text-muted">
            Receiver address
            <input
              value={address}
              onChange={(e) => setAddress(e.target.value)}
              placeholder="192.168.1.20"
              className="h-9 w-full rounded-lg border border-line bg-raised px-3 text-sm text-cream outline-none focus:border-amber"
            />
          </label>
          <Button type="submit" variant="primary" disabled={address.trim() === "" || connecting !== null}>
            {connecting === "" && <Spinner />} Connect
          </Button>
        </form>
      )}
      {found && found.length > 0 && (
        <ul className="mt-4 max-w-md divide-y divide-line rounded-xl border border-line" data-receiver-answer="">
          {found.map((r) => (
            <li key={r.baseUrl} className="flex items-center gap-3 px-4 py-3" data-found-receiver>
              <Speaker size={18} className="shrink-0 text-amber" aria-hidden="true" />
              <div className="min-w-0 flex-1">
                <div className="truncate text-sm text-cream">{r.name}</div>
                <div className="truncate text-xs text-muted">{[r.model, receiverHost(r.baseUrl)].filter((p) => p !== "").join(" · ")}</div>
              </div>
              <Button disabled={connecting !== null} onClick={() => connect(r.baseUrl, r.baseUrl, r.name, r.model)}>
                {connecting === r.baseUrl && <Spinner />} Connect
              </Button>
            </li>
          ))}
        </ul>
      )}
      {found && found.length === 0 && !searching && <NotFound />}
    </div>
  );
}
