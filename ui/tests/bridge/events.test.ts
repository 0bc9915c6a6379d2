import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const calls: Array<[string, Record<string, unknown>]> = [];
vi.mock("../../src/bridge/invoke", () => ({
  invoke: async (command: string, args: Record<string, unknown> = {}) => {
    calls.push([command, args]);
    return command === "plugin:event|listen" ? calls.length : null;
  },
}));

// A WebSocket stand-in that opens at once and lets the test push frames.
class FakeSocket {
  static all: FakeSocket[] = [];
  onopen: (() => void) | null = null;
  onmessage: ((m: { data: unknown }) => void) | null = null;
  onclose: (() => void) | null = null;
  constructor(public url: string) {
    FakeSocket.all.push(this);
    queueMicrotask(() => this.onopen?.());
  }
  push(frame: unknown) {
    this.onmessage?.({ data: typeof frame === "string" ? frame : JSON.stringify(frame) });
  }
}

let bridge: typeof import("../../src/bridge/events");

beforeEach(async () => {
  vi.resetModules();
  calls.length = 0;
  FakeSocket.all = [];
  vi.stubGlobal("WebSocket", FakeSocket);
  vi.stubGlobal("location", { hash: "#mini", protocol: "http:", host: "127.0.0.1:4321" });
  bridge = await import("../../src/bridge/events");
});

afterEach(() => vi.unstubAllGlobals());

describe("listen", () => {
  it("subscribes through the shell and opens one event connection for its window", async () => {
    await bridge.listen("scan-progress", () => {});
    await bridge.listen("library-changed", () => {});
    expect(calls.map((c) => c[0])).toEqual(["plugin:event|listen", "plugin:event|listen"]);
    expect(calls[0][1]).toMatchObject({ event: "scan-progress" });
    expect(FakeSocket.all.map((s) => s.url)).toEqual(["ws://127.0.0.1:4321/events?window=mini"]);
  });

  it("hands each frame to the handlers of its event name, with event, id and payload", async () => {
    const progress = vi.fn();
    const other = vi.fn();
    await bridge.listen("scan-progress", progress);
    await bridge.listen("player-state", other);
    const ws = FakeSocket.all[0];
    ws.push({ event: "scan-progress", id: 7, payload: { phase: "reading", processed: 3, total: 9 } });
    ws.push("not json");
    ws.push({ id: 8 });
    expect(progress).toHaveBeenCalledExactlyOnceWith({
      event: "scan-progress",
      id: 7,
      payload: { phase: "reading", processed: 3, total: 9 },
    });
    expect(other).not.toHaveBeenCalled();
  });

  it("keeps delivering to other handlers when one throws", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const second = vi.fn();
    await bridge.listen("e", () => {
      throw new Error("boom");
    });
    await bridge.listen("e", second);
    FakeSocket.all[0].push({ event: "e", id: 1, payload: null });
    expect(second).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalled();
  });

  it("unsubscribes: the handler gets nothing more and the shell is told once", async () => {
    const handler = vi.fn();
    const unlisten = await bridge.listen("e", handler);
    unlisten();
    unlisten();
    FakeSocket.all[0].push({ event: "e", id: 1, payload: 1 });
    expect(handler).not.toHaveBeenCalled();
    await Promise.resolve();
    expect(calls.filter((c) => c[0] === "plugin:event|unlisten")).toEqual([
      ["plugin:event|unlisten", { event: "e", eventId: 1 }],
    ]);
  });

  it("listenOnce calls its handler for the first event only", async () => {
    const handler = vi.fn();
    await bridge.listenOnce("e", handler);
    const ws = FakeSocket.all[0];
    ws.push({ event: "e", id: 1, payload: "first" });
    ws.push({ event: "e", id: 2, payload: "second" });
    expect(handler).toHaveBeenCalledExactlyOnceWith({ event: "e", id: 1, payload: "first" });
    await Promise.resolve();
    expect(calls.some((c) => c[0] === "plugin:event|unlisten")).toBe(true);
  });

  it("connects again after the connection drops while handlers remain", async () => {
    vi.useFakeTimers();
    try {
      const handler = vi.fn();
      await bridge.listen("e", handler);
      FakeSocket.all[0].onclose?.();
      await vi.advanceTimersByTimeAsync(1500);
      expect(FakeSocket.all).toHaveLength(2);
      FakeSocket.all[1].push({ event: "e", id: 3, payload: null });
      expect(handler).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("emit", () => {
  it.each([
    ["emit", () => bridge.emit("player-command", { action: "next" }), ["plugin:event|emit", { event: "player-command", payload: { action: "next" } }]],
    ["emit without a payload", () => bridge.emit("player-state-request"), ["plugin:event|emit", { event: "player-state-request", payload: null }]],
    [
      "emitTo",
      () => bridge.emitTo("mini", "player-state", { playing: true }),
      ["plugin:event|emit_to", { target: { kind: "AnyLabel", label: "mini" }, event: "player-state", payload: { playing: true } }],
    ],
  ])("%s", async (_name, call, expected) => {
    await call();
    expect(calls).toEqual([expected]);
  });
});
