// Keeps the graph in step with the sound settings and the player's
// crossfade and levelling, and follows the output device.
import type { StoreApi } from "zustand";
import { api } from "../api";
import { maxOutputChannels } from "./context";
import { applySound, getAnalyser, graphInserted, insertGraph, resumeContext, routeOutput, testSpeaker } from "./graph";
import { SPEAKERS } from "./presets";
import type { SpeakerId } from "./presets";
import { channelMap, deviceMapFromLabels } from "./sound-math";
import { writeSound } from "./sound-persist";
import { bindSpeakerTest, useSoundStore } from "./sound-store";
import type { SoundState } from "./sound-store";

/** What the sound side reads of the player. */
export interface PlayerSide {
  crossfade: number;
  levelling: string;
  isPlaying: boolean;
  current: unknown;
}

let player: StoreApi<PlayerSide> | null = null;
let measured = false;

const wantsUpmix = (s: SoundState) => s.outputChannels >= 6 && !s.surround.off;

export function needsGraph(s: SoundState, p: Pick<PlayerSide, "crossfade" | "levelling">): boolean {
  return s.enabled || s.effects.mode !== "off" || wantsUpmix(s) || p.crossfade > 0 || p.levelling !== "off";
}

export function syncSound(): void {
  const s = useSoundStore.getState();
  const p = player?.getState() ?? { crossfade: 0, levelling: "off" };
  if (needsGraph(s, p)) insertGraph(s, s.effects);
  // The graph has made the audio context: the output can be read at no cost.
  if (!measured && graphInserted()) measureOutput();
  applySound(s, s.effects, false);
  const out = routeOutput(wantsUpmix(s) ? "upmix" : "stereo", s.surround, channelMap(s.surround.order, s.deviceMap));
  if (out !== s.activeOutput) useSoundStore.setState({ activeOutput: out });
  writeSound(useSoundStore.getState());
}

/** Inserts the graph whatever the settings (the spectrum needs its analyser). */
export function insertGraphNow(): void {
  const s = useSoundStore.getState();
  insertGraph(s, s.effects);
  const p = player?.getState();
  if (p?.isPlaying && p.current) resumeContext();
  syncSound();
}

export { getAnalyser, graphInserted };

function readChannelCount(): void {
  const channels = maxOutputChannels();
  if (channels !== useSoundStore.getState().outputChannels) useSoundStore.setState({ outputChannels: channels });
}

export async function refreshOutputDevice(): Promise<void> {
  readChannelCount();
  try {
    const labels = await api.outputChannelLabels();
    const map = Array.isArray(labels) ? deviceMapFromLabels(labels as number[]) : null;
    if (JSON.stringify(map) !== JSON.stringify(useSoundStore.getState().deviceMap)) useSoundStore.setState({ deviceMap: map });
  } catch {
    // The layout stays as last read.
  }
}

const wait = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function runSpeakerTest(id: SpeakerId | null): Promise<void> {
  const s = useSoundStore.getState();
  if (s.testing !== null || s.activeOutput !== "upmix") return;
  for (const speaker of SPEAKERS) {
    if (id !== null && speaker.id !== id) continue;
    useSoundStore.setState({ testing: speaker.id });
    await testSpeaker(speaker.channel);
    await wait(200);
  }
  useSoundStore.setState({ testing: null });
}

let started = false;

/**
 * Reads the output's channels and layout, the first time making the audio
 * context. Until something plays or the settings need the graph, the output is
 * not read: making the context can hold the page for a third of a second.
 */
function measureOutput(): void {
  measured = true;
  void refreshOutputDevice();
}

/** Starts the sound side once, in the main window, following the given player store. */
export function startSound(playerStore: StoreApi<PlayerSide>): void {
  if (started) return;
  started = true;
  player = playerStore;
  bindSpeakerTest(runSpeakerTest);
  syncSound();
  useSoundStore.subscribe(syncSound);
  // Unless the settings need the graph (syncSound then reads the output), the
  // output is read when playback first starts (a queue restored at start stays
  // paused), and an upmix the output allows comes in as the music starts.
  playerStore.subscribe((next, prev) => {
    if (!measured && next.isPlaying && !prev.isPlaying) measureOutput();
    if (next.crossfade !== prev.crossfade || next.levelling !== prev.levelling) syncSound();
  });
  window.addEventListener("focus", () => {
    if (measured) void refreshOutputDevice();
  });
  navigator.mediaDevices?.addEventListener?.("devicechange", () => {
    if (measured) void refreshOutputDevice();
  });
  setInterval(() => {
    const p = playerStore.getState();
    if (p.isPlaying && p.current) void refreshOutputDevice();
  }, 15_000);
}
