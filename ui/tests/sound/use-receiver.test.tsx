// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn() }));

import { invoke } from "../../src/bridge/invoke";
import type { ReceiverStatus, SoundFieldStatus } from "../../src/api";
import { AFTER_POWER_MS, POLL_MS, useReceiver } from "../../src/pages/sound/use-receiver";
import { useAppStore } from "../../src/stores/app-store";
import { answerCommands, callsOf, toastLines } from "../support/commands";
import type { Handler } from "../support/commands";

const FIELDS: SoundFieldStatus = { current: "direct", options: [{ value: "afd", title: "A.F.D.", available: true }] };
const STATUS: ReceiverStatus = {
  receiver: { name: "Living Room", model: "STR-DN1080", baseUrl: "http://192.168.1.20:10000/sony" },
  power: "active",
  soundFields: FIELDS,
  error: "The receiver did not answer",
};

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

let handlers: Record<string, Handler>;
const settle = () => act(async () => vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  vi.useFakeTimers();
  vi.mocked(invoke).mockClear();
  handlers = { receiver_status: () => STATUS };
  answerCommands(handlers);
  useAppStore.setState({ toasts: [] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("useReceiver", () => {
  it("asks for the status when shown, every ten seconds and on focus, and stops when gone", async () => {
    const { result, unmount } = renderHook(() => useReceiver());
    expect(result.current.status).toBeNull();
    await settle();
    expect(result.current.status).toEqual(STATUS);
    expect(callsOf("receiver_status")).toHaveLength(1);

    await act(async () => vi.advanceTimersByTimeAsync(POLL_MS));
    expect(callsOf("receiver_status")).toHaveLength(2);
    await act(async () => void window.dispatchEvent(new Event("focus")));
    expect(callsOf("receiver_status")).toHaveLength(3);

    unmount();
    window.dispatchEvent(new Event("focus"));
    await vi.advanceTimersByTimeAsync(3 * POLL_MS);
    expect(callsOf("receiver_status")).toHaveLength(3);
  });

  it("a failed status ask is an error toast and keeps what was shown", async () => {
    const { result } = renderHook(() => useReceiver());
    await settle();
    handlers.receiver_status = () => Promise.reject("Receiver unreachable");
    await act(async () => result.current.refresh());
    expect(result.current.status).toEqual(STATUS);
    expect(toastLines()).toEqual(["error: Receiver unreachable"]);
  });

  it("setting a sound field marks it busy, then shows the answer and clears the error", async () => {
    const { result } = renderHook(() => useReceiver());
    await settle();
    const answer = deferred<SoundFieldStatus>();
    handlers.receiver_set_sound_field = () => answer.promise;
    let done!: Promise<void>;
    act(() => {
      done = result.current.setField("afd");
    });
    expect(result.current.busy).toBe("afd");
    expect(callsOf("receiver_set_sound_field")[0]).toEqual({ value: "afd" });
    const next = { ...FIELDS, current: "afd" };
    await act(async () => {
      answer.resolve(next);
      await done;
    });
    expect(result.current.busy).toBeNull();
    expect(result.current.status).toEqual({ ...STATUS, soundFields: next, error: null });
  });

  it("a refused sound field is an error toast; the status stays and nothing is busy", async () => {
    const { result } = renderHook(() => useReceiver());
    await settle();
    handlers.receiver_set_sound_field = () => Promise.reject("Not available in this input");
    await act(async () => result.current.setField("afd"));
    expect(result.current.busy).toBeNull();
    expect(result.current.status).toEqual(STATUS);
    expect(toastLines()).toEqual(["error: Not available in this input"]);
  });

  it("turning on powers the receiver and stays powering until the status asked after the wait", async () => {
    const { result } = renderHook(() => useReceiver());
    await settle();
    const on = { ...STATUS, error: null };
    handlers.receiver_status = () => on;
    await act(async () => result.current.turnOn());
    expect(callsOf("receiver_power")[0]).toEqual({ on: true });
    expect(result.current.powering).toBe(true);
    const before = callsOf("receiver_status").length;
    await act(async () => vi.advanceTimersByTimeAsync(AFTER_POWER_MS - 1));
    expect(result.current.powering).toBe(true);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(callsOf("receiver_status")).toHaveLength(before + 1);
    expect(result.current.powering).toBe(false);
    expect(result.current.status).toEqual(on);
  });

  it("a failed power call is an error toast, and the status is still asked after the wait", async () => {
    const { result } = renderHook(() => useReceiver());
    await settle();
    handlers.receiver_power = () => Promise.reject("The receiver refused");
    await act(async () => result.current.turnOn());
    expect(toastLines()).toEqual(["error: The receiver refused"]);
    await act(async () => vi.advanceTimersByTimeAsync(AFTER_POWER_MS));
    expect(result.current.powering).toBe(false);
  });

  it("forgetting the receiver asks for the status again; a failed forget asks nothing", async () => {
    const { result } = renderHook(() => useReceiver());
    await settle();
    const forgotten: ReceiverStatus = { receiver: null, power: null, soundFields: null, error: null };
    handlers.receiver_status = () => forgotten;
    act(() => result.current.forget());
    await settle();
    expect(callsOf("receiver_forget")).toHaveLength(1);
    expect(result.current.status).toEqual(forgotten);

    const before = callsOf("receiver_status").length;
    handlers.receiver_forget = () => Promise.reject("busy");
    act(() => result.current.forget());
    await settle();
    expect(callsOf("receiver_status")).toHaveLength(before);
    expect(toastLines()).toEqual([]);
  });
});
