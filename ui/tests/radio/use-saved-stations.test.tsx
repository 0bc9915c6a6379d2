// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn() }));

import { invoke } from "../../src/bridge/invoke";
import type { Station } from "../../src/api";
import { useSavedStations } from "../../src/pages/radio/use-saved-stations";
import { linkStation } from "../../src/pages/radio/stations";
import { useAppStore } from "../../src/stores/app-store";
import { answerCommands, callsOf, settle, toastLines } from "../support/commands";
import type { Handler } from "../support/commands";

const station = (id: number, name: string): Station => ({ ...linkStation(name, `http://radio.example/${id}`), id });

let saved: Station[];
let handlers: Record<string, Handler>;

const initial = useAppStore.getState();
beforeEach(() => {
  useAppStore.setState(initial, true);
  vi.mocked(invoke).mockClear();
  saved = [station(1, "Chennai FM")];
  handlers = {
    radio_stations: () => saved,
    radio_save: ({ station: s }) => {
      const added = { ...(s as Station), id: saved.length + 1 };
      saved = [...saved, added];
      return added;
    },
    radio_remove: ({ id }) => {
      saved = saved.filter((s) => s.id !== id);
      return null;
    },
  };
  answerCommands(handlers);
});
afterEach(cleanup);

describe("useSavedStations", () => {
  it("is empty until the list comes, then shows it, and asks again when the library changes", async () => {
    const { result } = renderHook(() => useSavedStations());
    expect(result.current.saved).toEqual([]);
    await settle();
    expect(result.current.saved.map((s) => s.name)).toEqual(["Chennai FM"]);
    saved = [...saved, station(2, "Madurai Live")];
    act(() => useAppStore.getState().bumpLibrary());
    await settle();
    expect(result.current.saved.map((s) => s.name)).toEqual(["Chennai FM", "Madurai Live"]);
  });

  it("saving sends the station, says so and shows the new list", async () => {
    const { result } = renderHook(() => useSavedStations());
    await settle();
    await act(async () => result.current.save(station(0, "Radio City")));
    await settle();
    expect(callsOf("radio_save")[0]).toEqual({ station: station(0, "Radio City") });
    expect(toastLines()).toEqual(["info: Added Radio City to My Stations"]);
    expect(result.current.saved.map((s) => s.name)).toEqual(["Chennai FM", "Radio City"]);
  });

  it("a refused save is an error toast and asks for no new list", async () => {
    handlers.radio_save = () => Promise.reject("Radio links start with http:// or https://");
    const { result } = renderHook(() => useSavedStations());
    await settle();
    await act(async () => result.current.save(station(0, "Bad")));
    await settle();
    expect(toastLines()).toEqual(["error: Radio links start with http:// or https://"]);
    expect(callsOf("radio_stations")).toHaveLength(1);
  });

  it("removing sends the id and shows the new list; a failed remove is a toast and the list is asked again", async () => {
    const { result } = renderHook(() => useSavedStations());
    await settle();
    await act(async () => result.current.remove(saved[0]));
    await settle();
    expect(callsOf("radio_remove")[0]).toEqual({ id: 1 });
    expect(result.current.saved).toEqual([]);

    handlers.radio_remove = () => Promise.reject("Station not found");
    const before = callsOf("radio_stations").length;
    await act(async () => result.current.remove(station(9, "Gone")));
    await settle();
    expect(toastLines()).toEqual(["error: Station not found"]);
    expect(callsOf("radio_stations")).toHaveLength(before + 1);
  });
});
