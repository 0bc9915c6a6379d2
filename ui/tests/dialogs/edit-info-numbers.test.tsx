// @vitest-environment jsdom
// Year, Track and Disc texts the files cannot take: refused at their fields
// before anything is written, with the dialog and every edit kept.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => null) }));

import { invoke } from "../../src/bridge/invoke";
import { DialogHost } from "../../src/dialogs/DialogHost";
import { emptyValues } from "../../src/dialogs/edit-info";
import type { TagFieldKey } from "../../src/dialogs/edit-info";
import { badNumberFields, badNumbersText, isTagNumber } from "../../src/dialogs/tag-numbers";
import { useAppStore } from "../../src/stores/app-store";
import { goldSong, tagFields } from "../support/tag-records";

describe("number fields", () => {
  it.each([
    ["1994", true],
    [" 1994\t", true],
    ["\u00a02001\u3000", true],
    ["+7", true],
    ["007", true],
    ["0", true],
    ["", true],
    ["   ", true],
    ["4294967295", true],
    ["4294967296", false],
    ["19x4", false],
    ["-1", false],
    ["1.5", false],
    ["1e3", false],
    ["3/12", false],
    ["+", false],
    ["++1", false],
    ["1 2", false],
    ["\u0661\u0669", false],
    ["\ufeff1994", false],
  ])("%j is taken: %s", (text, taken) => {
    expect(isTagNumber(text)).toBe(taken);
  });

  it("only touched number fields count, in the dialog's order, and the button says which", () => {
    const values = { ...emptyValues(), year: "19x4", track: "x", disc: "2a", genre: "x" };
    const touched = new Set<TagFieldKey>(["disc", "year", "genre"]);
    expect(badNumberFields({ values, touched })).toEqual(["year", "disc"]);
    expect(badNumberFields({ values: { ...values, year: "1994", disc: "" }, touched })).toEqual([]);
    expect(badNumbersText(["year"])).toBe("Year isn't a whole number");
    expect(badNumbersText(["year", "disc"])).toBe("Year and Disc aren't whole numbers");
    expect(badNumbersText(["year", "track", "disc"])).toBe("Year, Track and Disc aren't whole numbers");
  });
});

const writes = () => vi.mocked(invoke).mock.calls.filter((c) => c[0] === "write_tags").map((c) => c[1]);

const initial = useAppStore.getState();
beforeEach(() => {
  useAppStore.setState(initial, true);
  vi.mocked(invoke).mockReset();
  vi.mocked(invoke).mockImplementation(async (name: string) => {
    if (name === "get_songs") return [goldSong(1)];
    if (name === "read_tags") return tagFields();
    if (name === "write_tags") return { written: 1, failed: [] };
    return null;
  });
});
afterEach(cleanup);

describe("Edit Info with a Year that is not a whole number", () => {
  it("marks the field, says why on Save, writes nothing and keeps every edit until it is fixed", async () => {
    useAppStore.getState().openDialog({ kind: "tags", songIds: [1], title: "Song 1" });
    render(<DialogHost />);
    const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
    await waitFor(() => expect(field("Year").value).toBe("1999"));
    fireEvent.change(field("Artist (singers)"), { target: { value: "New Artist" } });
    fireEvent.change(field("Genre"), { target: { value: "Pop" } });
    fireEvent.change(field("Year"), { target: { value: "19x4" } });

    const save = screen.getByRole("button", { name: "Year isn't a whole number" }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    expect(field("Year").getAttribute("aria-invalid")).toBe("true");
    expect(field("Genre").getAttribute("aria-invalid")).toBeNull();
    // Neither the button nor Enter in a field saves.
    fireEvent.click(save);
    fireEvent.submit(field("Genre").form!);
    expect(writes()).toEqual([]);
    expect(useAppStore.getState().dialog).not.toBeNull();
    expect(useAppStore.getState().toasts).toEqual([]);
    expect([field("Artist (singers)").value, field("Genre").value, field("Year").value]).toEqual(["New Artist", "Pop", "19x4"]);

    fireEvent.change(field("Year"), { target: { value: "1994" } });
    expect(field("Year").getAttribute("aria-invalid")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Save 3 changes" }));
    await waitFor(() => expect(useAppStore.getState().dialog).toBeNull());
    expect(writes()).toEqual([{ songIds: [1], patch: { artist: "New Artist", genre: "Pop", year: "1994" } }]);
  });
});
