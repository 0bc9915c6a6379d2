// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const answers: Record<string, unknown> = {};
vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async (name: string) => answers[name] ?? null) }));
// No event connection in these tests: the player's radio listens from the start.
vi.mock("../../src/bridge/events", () => ({ listen: vi.fn(async () => () => {}), listenOnce: vi.fn(), emit: vi.fn(async () => {}), emitTo: vi.fn(async () => {}) }));
// Rendering whole pages is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });
vi.mock("../../src/audio/eq-response", () => ({ eqResponse: (_s: unknown, f: number[]) => f.map(() => 0) }));

import { usePlayerStore } from "../../src/player/player";
import { EQ_PRESETS, useSoundStore } from "../../src/audio";
import { SoundPage } from "../../src/pages/sound/SoundPage";
import {
  bandStep,
  bandText,
  bandValueAt,
  curveFrequencies,
  curvePoints,
  freqText,
  loudnessText,
  surroundGainText,
} from "../../src/pages/sound/sound-format";

describe("number formats", () => {
  it.each([
    [3, "+3"],
    [-1.5, "-1.5"],
    [0, "0"],
    [12, "+12"],
    [0.5, "+0.5"],
  ])("band %d -> %s", (v, text) => expect(bandText(v)).toBe(text));

  it.each([
    [32, "32"],
    [500, "500"],
    [1000, "1k"],
    [16000, "16k"],
  ])("frequency %d -> %s", (v, text) => expect(freqText(v)).toBe(text));

  it.each([
    [1, "+1.0 dB"],
    [-3, "-3.0 dB"],
    [0, "0.0 dB"],
    [-12, "-12.0 dB"],
    [5.5, "+5.5 dB"],
  ])("surround gain %d -> %s", (v, text) => expect(surroundGainText(v)).toBe(text));

  it.each([
    [{ measured: 1234, total: 5000 }, `Measuring loudness in the background: ${(1234).toLocaleString()} of ${(5000).toLocaleString()} songs done. Measured songs are levelled straight away.`],
    [{ measured: 5000, total: 5000 }, `All ${(5000).toLocaleString()} songs measured.`],
    [{ measured: 0, total: 0 }, null],
    [null, null],
  ])("loudness %j", (status, text) => expect(loudnessText(status)).toBe(text));
});

describe("band slider steps", () => {
  it.each([
    // pointer y, top, height -> value
    [100, 100, 160, 12],
    [60, 100, 160, 12],
    [260, 100, 160, -12],
    [400, 100, 160, -12],
    [180, 100, 160, 0],
    [103, 100, 160, 11.5],
    [170, 100, 160, 1.5],
  ])("pointer at %d over %d+%d -> %d", (y, top, height, value) => {
    const v = bandValueAt(y, top, height);
    expect(v).toBe(value);
    expect(Object.is(v, -0)).toBe(false);
  });

  it.each([
    [10.5, true, true, 12],
    [0, true, false, 0.5],
    [-11.75, false, false, -12],
    [-12, false, true, -12],
    [2, false, true, -1],
  ])("from %d up=%s shift=%s -> %d", (v, up, shift, result) => {
    expect(bandStep(v, up, shift)).toBe(result);
  });
});

describe("response curve points", () => {
  const f = curveFrequencies();
  it("160 frequencies from 20 Hz to 20 kHz on a log scale", () => {
    expect(f).toHaveLength(160);
    expect(f[0]).toBe(20);
    expect(f[159]).toBeCloseTo(20000, 6);
    expect(f[1] / f[0]).toBeCloseTo(f[100] / f[99], 9);
  });

  it.each([
    [[20], [0], "0.0,70.0"],
    [[20000], [18], "600.0,6.0"],
    [[632.455532], [-9], "300.0,102.0"],
    [[20, 200], [30, -40], "0.0,6.0 200.0,134.0"],
  ])("%j Hz at %j dB", (hz, db, points) => {
    expect(curvePoints(hz, db)).toBe(points);
  });
});

const initialSound = useSoundStore.getState();
beforeEach(() => {
  useSoundStore.setState({ ...initialSound, enabled: false, presetId: "flat", bands: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0], customPresets: [], outputChannels: 2, deviceMap: null, activeOutput: "stereo" }, true);
  answers.loudness_status = { measured: 3, total: 10, running: true };
});
afterEach(cleanup);

const header = () => document.querySelector("header")!.textContent ?? "";

describe("the Sound page", () => {
  it("a preset chosen while the equalizer is off switches it on; moving a band then says Custom", async () => {
    render(<SoundPage />);
    expect(header()).toContain("Equalizer off");
    const rock = screen.getByRole("button", { name: "Rock" });
    fireEvent.click(rock);
    expect(useSoundStore.getState().enabled).toBe(true);
    expect(rock.getAttribute("aria-pressed")).toBe("true");
    expect(header()).toContain("Equalizer on · Rock");
    fireEvent.keyDown(screen.getByRole("slider", { name: "1k Hz" }), { key: "ArrowUp" });
    expect(useSoundStore.getState().bands[5]).toBe(-0.5);
    expect(rock.getAttribute("aria-pressed")).toBe("false");
    expect(header()).toContain("Equalizer on · Custom");
  });

  it("arrow keys on a band stay with the band, Shift steps 3 dB up to the limit", () => {
    const seen = vi.fn();
    window.addEventListener("keydown", seen);
    useSoundStore.setState({ bands: [10.5, 0, 0, 0, 0, 0, 0, 0, 0, 0] });
    render(<SoundPage />);
    const band = screen.getByRole("slider", { name: "32 Hz" });
    fireEvent.keyDown(band, { key: "ArrowUp", shiftKey: true });
    expect(useSoundStore.getState().bands[0]).toBe(12);
    expect(band.getAttribute("aria-valuetext")).toBe("+12 dB");
    fireEvent.doubleClick(band);
    expect(useSoundStore.getState().bands[0]).toBe(0);
    expect(seen).not.toHaveBeenCalled();
    window.removeEventListener("keydown", seen);
  });

  it("deleting the active custom preset keeps the bands and says Custom", () => {
    const mine = { id: "custom-1", name: "Mine", bands: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], bass: 0, custom: true };
    useSoundStore.setState({ customPresets: [mine], presetId: "custom-1", enabled: true, bands: mine.bands.slice() });
    render(<SoundPage />);
    expect(header()).toContain("Equalizer on · Mine");
    fireEvent.click(screen.getByRole("button", { name: "Delete preset Mine" }));
    expect(useSoundStore.getState().bands).toEqual(mine.bands);
    expect(header()).toContain("Equalizer on · Custom");
  });

  it("the effect switch from off gives Tape Echo and shows its sliders", () => {
    render(<SoundPage />);
    fireEvent.click(screen.getByRole("switch", { name: "Echo & Space on/off" }));
    const e = useSoundStore.getState().effects;
    expect([e.presetId, e.timeMs, e.feedback, e.mix]).toEqual(["tape", 330, 45, 30]);
    expect(screen.getByText("330 ms")).toBeTruthy();
    expect(screen.getByText("45%")).toBeTruthy();
    fireEvent.click(screen.getByRole("switch", { name: "Echo & Space on/off" }));
    expect(useSoundStore.getState().effects.mode).toBe("off");
  });

  it("with two channels the surround controls are inert and the steps are shown", () => {
    render(<SoundPage />);
    expect(screen.queryByRole("switch", { name: "5.1 upmix on/off" })).toBeNull();
    expect(screen.getByText("Current output is stereo (2 channels).")).toBeTruthy();
    expect(document.querySelector("[data-surround-controls]")!.hasAttribute("inert")).toBe(true);
    const select = screen.getByLabelText("Speaker order") as HTMLSelectElement;
    expect(within(select).getByRole("option", { name: "Automatic: standard (from the system)" })).toBeTruthy();
  });

  it("with six channels and the upmix off the status says plain stereo", () => {
    useSoundStore.setState({ outputChannels: 6, surround: { ...initialSound.surround, off: true } });
    render(<SoundPage />);
    expect(screen.getByRole("switch", { name: "5.1 upmix on/off" }).getAttribute("aria-checked")).toBe("false");
    expect(screen.getByText("6-channel output detected. The 5.1 upmix is switched off, so music plays in plain stereo.")).toBeTruthy();
    expect(document.querySelector("[data-surround-controls]")!.hasAttribute("inert")).toBe(true);
  });

  it("levelling chips write the player's setting and the loudness line shows its progress", async () => {
    const setLevelling = vi.fn();
    usePlayerStore.setState({ setLevelling, levelling: "off" });
    render(<SoundPage />);
    fireEvent.click(screen.getByRole("button", { name: "Album" }));
    expect(setLevelling).toHaveBeenCalledWith("album");
    const bar = await screen.findByRole("progressbar");
    expect([bar.getAttribute("aria-valuenow"), bar.getAttribute("aria-valuemax")]).toEqual(["3", "10"]);
    expect(screen.getByText(/Measuring loudness in the background: 3 of 10 songs done/)).toBeTruthy();
  });

  it("Reset applies Flat and Save as Preset asks for a name", () => {
    useSoundStore.setState({ bands: [3, 3, 3, 3, 3, 3, 3, 3, 3, 3], presetId: null });
    render(<SoundPage />);
    fireEvent.click(screen.getByRole("button", { name: "Reset" }));
    expect(useSoundStore.getState().bands).toEqual(EQ_PRESETS[0].bands);
    expect(useSoundStore.getState().presetId).toBe("flat");
  });
});

// Kept apart: it changes the app store's dialog.
describe("saving a preset", () => {
  it("opens the prompt with its texts and saves under the given name", async () => {
    const { useAppStore } = await import("../../src/stores/app-store");
    render(<SoundPage />);
    fireEvent.click(screen.getByRole("button", { name: "Save as Preset…" }));
    const dialog = useAppStore.getState().dialog;
    expect(dialog).toMatchObject({ kind: "prompt", title: "Save Equalizer Preset", initial: "My Sound", confirm: "Save" });
    act(() => (dialog as { onSubmit: (t: string) => void }).onSubmit("Evening"));
    expect(useSoundStore.getState().customPresets.map((p) => p.name)).toEqual(["Evening"]);
    expect(screen.getByRole("button", { name: "Delete preset Evening" })).toBeTruthy();
  });
});
