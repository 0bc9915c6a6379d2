// The receiver panel's rules: how a base URL is shown, which group a sound field
// belongs to, and the texts of the receiver line and the sound mode.
import type { ReceiverStatus, SoundFieldStatus } from "../../api";

/** The receiver's upmixers. */
export const RECEIVER_UPMIXES = ["dolbySurround", "neuralX"] as const;

/** Fields that pass the page's own 5.1 output through unchanged, best first. */
export const PLAIN_SOUND_FIELDS = ["afd", "direct", "multiChStereo"] as const;

export const SOUND_FIELD_GROUPS = ["Dolby & DTS", "Direct & Stereo", "Other modes"] as const;
export type SoundFieldGroup = (typeof SOUND_FIELD_GROUPS)[number];

export function soundFieldGroup(value: string): SoundFieldGroup {
  const v = value.toLowerCase();
  if (/dolby|neural|dts|plii|pl2/.test(v)) return "Dolby & DTS";
  if (/direct|stereo|afd/.test(v)) return "Direct & Stereo";
  return "Other modes";
}

/** The base URL without "http://" and without a trailing ":port/sony". */
export function receiverHost(baseUrl: string): string {
  return baseUrl.slice(7).replace(/:\d+\/sony$/, "");
}

/** Standby: a power status is reported and it is not "active". */
export function isStandby(status: ReceiverStatus): boolean {
  return status.power !== null && status.power !== "active";
}

export function receiverLine(status: ReceiverStatus): string {
  const r = status.receiver;
  if (!r) return "";
  const power = status.power === "active" ? "On" : isStandby(status) ? "Standby" : "";
  return [r.model, receiverHost(r.baseUrl), power].filter((p) => p !== "").join(" · ");
}

/** The current field's title: the option's title, else its value, else "—". */
export function currentFieldTitle(fields: SoundFieldStatus): string {
  const option = fields.options.find((o) => o.value === fields.current);
  return option?.title ?? fields.current ?? "—";
}

export function soundModeText(fields: SoundFieldStatus, upmixing: boolean): string {
  const title = currentFieldTitle(fields);
  let why: string;
  if (upmixing) why = "Orvanta is upmixing to 5.1.";
  else if (fields.current === "dolbySurround" || fields.current === "neuralX")
    why = `Your receiver is doing the surround (${title}); Orvanta sends it stereo.`;
  else why = "Orvanta sends stereo; the receiver's current mode decides how it's spread.";
  return `Sound mode: ${title} · ${why}`;
}

/** The plain field "Orvanta 5.1" switches to: the first one offered as available. */
export function plainFieldFor(fields: SoundFieldStatus): string | null {
  return PLAIN_SOUND_FIELDS.find((v) => fields.options.some((o) => o.value === v && o.available)) ?? null;
}
