// The saved receiver's status as the Sound page shows it: asked when shown,
// every ten seconds and when the window gets focus, and the calls that change it.
import { useCallback, useEffect, useRef, useState } from "react";
import { api } from "../../shared";
import type { ReceiverStatus } from "../../api";
import { toastError } from "../../stores/app-store";

export const POLL_MS = 10_000;
export const AFTER_POWER_MS = 2_500;

export interface ReceiverControls {
  /** Null until the first answer. */
  status: ReceiverStatus | null;
  /** True from "Turn On" until the status asked after it has come. */
  powering: boolean;
  /** The sound field being set, or null. */
  busy: string | null;
  refresh: () => Promise<void>;
  forget: () => void;
  turnOn: () => Promise<void>;
  setField: (value: string) => Promise<void>;
}

export function useReceiver(): ReceiverControls {
  const [status, setStatus] = useState<ReceiverStatus | null>(null);
  const [powering, setPowering] = useState(false);
  const [busy, setBusy] = useState<string | null>(null);
  const live = useRef(true);

  const refresh = useCallback(async () => {
    try {
      const next = await api.receiverStatus();
      if (live.current) setStatus(next);
    } catch (e) {
      if (live.current) toastError(e);
    }
  }, []);

  useEffect(() => {
    live.current = true;
    void refresh();
    const timer = window.setInterval(refresh, POLL_MS);
    const onFocus = () => void refresh();
    window.addEventListener("focus", onFocus);
    return () => {
      live.current = false;
      window.clearInterval(timer);
      window.removeEventListener("focus", onFocus);
    };
  }, [refresh]);

  const forget = () => {
    api.receiverForget().then(
      () => void refresh(),
      () => {},
    );
  };
  const turnOn = async () => {
    setPowering(true);
    try {
      await api.receiverPower(true);
    } catch (e) {
      toastError(e);
    }
    window.setTimeout(async () => {
      await refresh();
      if (live.current) setPowering(false);
    }, AFTER_POWER_MS);
  };
  const setField = async (value: string) => {
    setBusy(value);
    try {
      const fields = await api.receiverSetSoundField(value);
      if (live.current) setStatus((s) => (s ? { ...s, soundFields: fields, error: null } : s));
    } catch (e) {
      toastError(e);
    } finally {
      if (live.current) setBusy(null);
    }
  };

  return { status, powering, busy, refresh, forget, turnOn, setField };
}
