// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type Handler = (args: Record<string, unknown>) => unknown;
const handlers: Record<string, Handler> = {};
const calls: [string, Record<string, unknown>][] = [];
vi.mock("../../src/bridge/invoke", () => ({
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    calls.push([name, args]);
    const h = handlers[name];
    if (!h) return null;
    return h(args);
  }),
}));
vi.mock("../../src/bridge/events", () => ({ listen: vi.fn(async () => () => {}), listenOnce: vi.fn(), emit: vi.fn(async () => {}), emitTo: vi.fn(async () => {}) }));
vi.setConfig({ testTimeout: 20_000 });

import type { ReceiverStatus, SoundFieldStatus } from "../../src/api";
import { useSoundStore } from "../../src/audio";
import { ReceiverPanel } from "../../src/pages/sound/ReceiverPanel";
import { plainFieldFor, receiverHost, receiverLine, soundFieldGroup, soundModeText } from "../../src/pages/sound/receiver-text";
import { useAppStore } from "../../src/stores/app-store";

const RECEIVER = { name: "Living Room", model: "STR-DN1080", baseUrl: "http://192.168.1.20:10000/sony" };
const FIELDS: SoundFieldStatus = {
  current: "direct",
  options: [
    { value: "dolbySurround", title: "Dolby Surround", available: true },
    { value: "neuralX", title: "Neural:X", available: true },
    { value: "direct", title: "Direct", available: true },
    { value: "afd", title: "A.F.D.", available: true },
    { value: "portableAudioEnhancer", title: "Portable Audio Enhancer", available: false },
  ],
};
const status = (over: Partial<ReceiverStatus> = {}): ReceiverStatus => ({
  receiver: RECEIVER,
  power: "active",
  soundFields: FIELDS,
  error: null,
  ...over,
});

describe("receiver texts", () => {
  it.each([
    ["http://192.168.1.20:10000/sony", "192.168.1.20"],
    ["http://192.168.1.20:8080/sony", "192.168.1.20"],
    ["http://192.168.1.20:80/sony", "192.168.1.20"],
    ["http://192.168.1.20:8080/other", "192.168.1.20:8080/other"],
    ["http://192.168.1.20:10000/sony/audio", "192.168.1.20:10000/sony/audio"],
  ])("%s is shown as %s", (url, host) => expect(receiverHost(url)).toBe(host));

  it.each([
    ["plii-movie", "Dolby & DTS"],
    ["dolbySurround", "Dolby & DTS"],
    ["neuralX", "Dolby & DTS"],
    ["DTS-X", "Dolby & DTS"],
    ["pl2Music", "Dolby & DTS"],
    ["2chStereo", "Direct & Stereo"],
    ["afd", "Direct & Stereo"],
    ["Direct", "Direct & Stereo"],
    ["portableAudioEnhancer", "Other modes"],
  ])("%s is listed under %s", (value, group) => expect(soundFieldGroup(value)).toBe(group));

  it("the receiver line and the sound mode", () => {
    expect(receiverLine(status())).toBe("STR-DN1080 · 192.168.1.20 · On");
    expect(receiverLine(status({ power: "standby" }))).toBe("STR-DN1080 · 192.168.1.20 · Standby");
    expect(receiverLine(status({ power: null, receiver: { ...RECEIVER, model: "" } }))).toBe("192.168.1.20");
    expect(soundModeText(FIELDS, false)).toBe("Sound mode: Direct · Orvanta sends stereo; the receiver's current mode decides how it's spread.");
    expect(soundModeText(FIELDS, true)).toBe("Sound mode: Direct · Orvanta is upmixing to 5.1.");
    expect(soundModeText({ ...FIELDS, current: "neuralX" }, false)).toBe(
      "Sound mode: Neural:X · Your receiver is doing the surround (Neural:X); Orvanta sends it stereo.",
    );
    expect(soundModeText({ current: "odd", options: [] }, false)).toContain("Sound mode: odd · ");
    expect(soundModeText({ current: null, options: [] }, false)).toContain("Sound mode: — · ");
  });

  it("Orvanta 5.1 picks the first plain field offered as available", () => {
    expect(plainFieldFor(FIELDS)).toBe("afd");
    expect(plainFieldFor({ current: null, options: [{ value: "afd", title: "", available: false }, { value: "direct", title: "", available: true }] })).toBe("direct");
    expect(plainFieldFor({ current: null, options: [{ value: "dolbySurround", title: "", available: true }] })).toBeNull();
  });
});

const initialSound = useSoundStore.getState();
beforeEach(() => {
  for (const k of Object.keys(handlers)) delete handlers[k];
  calls.length = 0;
  useSoundStore.setState({ ...initialSound, outputChannels: 6, activeOutput: "stereo", surround: { ...initialSound.surround, off: true } }, true);
  useAppStore.setState({ toasts: [] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const toasts = () => useAppStore.getState().toasts.map((t) => t.text);
const named = (name: string) => calls.filter(([n]) => n === name);

describe("the receiver panel", () => {
  it("draws nothing before the first answer, then the saved receiver", async () => {
    let answer!: (s: ReceiverStatus) => void;
    handlers.receiver_status = () => new Promise<ReceiverStatus>((r) => (answer = r));
    const { container } = render(<ReceiverPanel />);
    expect(container.innerHTML).toBe("");
    await act(async () => answer(status()));
    expect(screen.getByText("Living Room")).toBeTruthy();
    expect(screen.getByText("STR-DN1080 · 192.168.1.20 · On")).toBeTruthy();
    expect(screen.getByRole("region", { name: "Receiver" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Direct" }).getAttribute("aria-pressed")).toBe("true");
    expect((screen.getByRole("button", { name: "Portable Audio Enhancer" }) as HTMLButtonElement).disabled).toBe(true);
    expect(within(screen.getByRole("group", { name: "Other modes" })).getAllByRole("button")).toHaveLength(1);
  });

  it("a receiver in standby shows Standby and Turn On, with its sound controls disabled", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    handlers.receiver_status = () => status({ power: "standby" });
    render(<ReceiverPanel />);
    await screen.findByText("STR-DN1080 · 192.168.1.20 · Standby");
    expect((screen.getByRole("button", { name: "Direct" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: /Orvanta 5\.1/ }) as HTMLButtonElement).disabled).toBe(true);
    handlers.receiver_power = () => null;
    fireEvent.click(screen.getByRole("button", { name: "Turn On" }));
    await waitFor(() => expect(named("receiver_power")).toEqual([["receiver_power", { on: true }]]));
    const before = named("receiver_status").length;
    handlers.receiver_status = () => status();
    await act(async () => vi.advanceTimersByTime(2500));
    await screen.findByText("STR-DN1080 · 192.168.1.20 · On");
    expect(named("receiver_status").length).toBe(before + 1);
    expect((screen.getByRole("button", { name: "Direct" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("Orvanta 5.1 turns the page's upmix on and sets afd; a receiver upmixer turns it off", async () => {
    handlers.receiver_status = () => status();
    handlers.receiver_set_sound_field = ({ value }) => ({ ...FIELDS, current: value });
    render(<ReceiverPanel />);
    fireEvent.click(await screen.findByRole("button", { name: /Orvanta 5\.1/ }));
    await waitFor(() => expect(named("receiver_set_sound_field")).toEqual([["receiver_set_sound_field", { value: "afd" }]]));
    expect(useSoundStore.getState().surround.off).toBe(false);
    await waitFor(() => expect(screen.getByRole("button", { name: "A.F.D." }).getAttribute("aria-pressed")).toBe("true"));

    fireEvent.click(screen.getByRole("button", { name: /Receiver Dolby Surround/ }));
    await waitFor(() => expect(named("receiver_set_sound_field").at(-1)).toEqual(["receiver_set_sound_field", { value: "dolbySurround" }]));
    expect(useSoundStore.getState().surround.off).toBe(true);
  });

  it("with a stereo output the 5.1 card is disabled and says why", async () => {
    useSoundStore.setState({ outputChannels: 2 });
    handlers.receiver_status = () => status({ soundFields: { current: "direct", options: FIELDS.options.slice(2) } });
    render(<ReceiverPanel />);
    const card = (await screen.findByRole("button", { name: /Orvanta 5\.1/ })) as HTMLButtonElement;
    expect(card.disabled).toBe(true);
    expect(card.textContent).toContain("Needs a 6-channel output (see Surround 5.1 below).");
    expect(screen.queryByRole("button", { name: /Receiver Dolby Surround/ })).toBeNull();
  });

  it("failures show as error toasts; a reported error shows in the card", async () => {
    handlers.receiver_status = () => status({ error: "The receiver can't do that right now (is it switched on?)", soundFields: FIELDS });
    handlers.receiver_set_sound_field = () => Promise.reject("The receiver didn't accept that setting");
    render(<ReceiverPanel />);
    expect((await screen.findByRole("alert")).textContent).toBe("The receiver can't do that right now (is it switched on?)");
    fireEvent.click(screen.getByRole("button", { name: "Neural:X" }));
    await waitFor(() => expect(toasts()).toContain("The receiver didn't accept that setting"));
    await waitFor(() => expect((screen.getByRole("button", { name: "Neural:X" }) as HTMLButtonElement).disabled).toBe(false));
  });

  it("Forget asks to forget and refreshes to the connect panel", async () => {
    let saved = true;
    handlers.receiver_status = () => (saved ? status() : { receiver: null, power: null, soundFields: null, error: null });
    handlers.receiver_forget = () => {
      saved = false;
      return null;
    };
    render(<ReceiverPanel />);
    fireEvent.click(await screen.findByRole("button", { name: /Forget/ }));
    await screen.findByRole("button", { name: /Find Receiver/ });
  });
});

describe("connecting", () => {
  beforeEach(() => {
    handlers.receiver_status = () => ({ receiver: null, power: null, soundFields: null, error: null });
  });

  it("lists the receivers found and connects one with its name and model", async () => {
    handlers.receiver_discover = () => [RECEIVER, { name: "Den", model: "", baseUrl: "http://10.0.0.8:8080/api" }];
    handlers.receiver_connect = (a) => ({ name: a.name, model: a.model, baseUrl: a.baseUrl });
    render(<ReceiverPanel />);
    fireEvent.click(await screen.findByRole("button", { name: /Find Receiver/ }));
    await screen.findByText("Den");
    expect(screen.getByText("10.0.0.8:8080/api")).toBeTruthy();
    expect(screen.getByText("STR-DN1080 · 192.168.1.20")).toBeTruthy();
    handlers.receiver_status = () => status();
    fireEvent.click(screen.getAllByRole("button", { name: "Connect" })[0]);
    await screen.findByText("STR-DN1080 · 192.168.1.20 · On");
    expect(named("receiver_connect")).toEqual([["receiver_connect", { baseUrl: RECEIVER.baseUrl, name: RECEIVER.name, model: RECEIVER.model }]]);
  });

  it("an empty search shows the tips; a failed one also toasts", async () => {
    handlers.receiver_discover = () => Promise.reject("Address already in use (os error 98)");
    render(<ReceiverPanel />);
    fireEvent.click(await screen.findByRole("button", { name: /Find Receiver/ }));
    await screen.findByText("No Sony receiver found.");
    expect(toasts()).toEqual(["Address already in use (os error 98)"]);
    expect(screen.getByText("Network Standby").tagName).toBe("B");
  });

  it("a typed address is trimmed and sent without name or model; a refusal is a toast", async () => {
    handlers.receiver_connect = () => Promise.reject("Use the receiver's address on your home network, like 192.168.1.20");
    render(<ReceiverPanel />);
    fireEvent.click(await screen.findByRole("button", { name: "Enter Address…" }));
    const field = screen.getByLabelText("Receiver address") as HTMLInputElement;
    expect(field.placeholder).toBe("192.168.1.20");
    const connect = screen.getByRole("button", { name: "Connect" }) as HTMLButtonElement;
    fireEvent.change(field, { target: { value: "   " } });
    expect(connect.disabled).toBe(true);
    fireEvent.change(field, { target: { value: "  127.0.0.1 " } });
    fireEvent.click(connect);
    await waitFor(() => expect(toasts()).toEqual(["Use the receiver's address on your home network, like 192.168.1.20"]));
    expect(named("receiver_connect")).toEqual([["receiver_connect", { baseUrl: "127.0.0.1", name: null, model: null }]]);
  });
});
