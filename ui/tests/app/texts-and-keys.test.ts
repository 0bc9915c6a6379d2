// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { addFoldersMessage } from "../../src/actions/folder-actions";
import { scanFinishedMessage, scanPercent, scanStatusText } from "../../src/app/scan-messages";
import { isTextTarget, shortcutFor } from "../../src/app/shortcut-keys";
import { exportStatusText } from "../../src/app/ExportStatus";

describe("scan texts", () => {
  it.each([
    [{ added: 0, missing: 0, total: 5 }, null],
    [{ added: 1, missing: 2, total: 120 }, "Library updated: 1 new song, 2 files missing · 120 songs in total"],
    [{ added: 3, missing: 0, total: 1 }, "Library updated: 3 new songs · 1 song in total"],
    [{ added: 0, missing: 1, total: 1200 }, `Library updated: 1 file missing · ${(1200).toLocaleString()} songs in total`],
  ])("scan-finished %j", (summary, text) => {
    expect(scanFinishedMessage(summary)).toBe(text);
  });

  it.each([
    [{ phase: "discovering", processed: 0, total: 0 }, "Looking for music…", 0],
    [{ phase: "finishing", processed: 9, total: 9 }, "Organising albums…", 100],
    [{ phase: "reading", processed: 1, total: 3 }, "Reading 1 of 3", 33],
    [{ phase: "reading", processed: 0, total: 0 }, "Reading 0 of 0", 0],
  ] as const)("status %j", (scan, text, percent) => {
    expect(scanStatusText(scan)).toBe(text);
    expect(scanPercent(scan)).toBe(percent);
  });

  it.each([
    [0, 3, "", "Exporting 1 of 3"],
    [3, 3, "", "Exporting 3 of 3"],
    [1, 3, "Song", "Exporting 2 of 3 · Song"],
  ])("export line %d of %d", (done, total, current, text) => {
    expect(exportStatusText(done, total, current)).toBe(text);
  });
});

describe("adding folders", () => {
  it.each([
    [{ added: ["/a"], alreadyIncluded: [], ignored: 0 }, "Added 1 folder to your library", "info"],
    [{ added: ["/a", "/b"], alreadyIncluded: ["/c"], ignored: 1 }, "Added 2 folders to your library · 1 folder already in your library · 1 item skipped. Only folders can be added", "info"],
    [{ added: [], alreadyIncluded: ["/m"], ignored: 2 }, "1 folder already in your library · 2 items skipped. Only folders can be added", "info"],
    [{ added: [], alreadyIncluded: [], ignored: 3 }, "3 items skipped. Only folders can be added", "error"],
    [{ added: [], alreadyIncluded: [], ignored: 0 }, "Nothing to add", "error"],
  ])("%j", (result, text, kind) => {
    expect(addFoldersMessage(result)).toEqual({ text, kind });
  });
});

const key = (k: string, mods: { ctrl?: boolean; meta?: boolean; shift?: boolean } = {}) => ({
  key: k,
  ctrlKey: Boolean(mods.ctrl),
  metaKey: Boolean(mods.meta),
  shiftKey: Boolean(mods.shift),
});

describe("shortcuts", () => {
  it.each([
    [key(" "), { kind: "toggle" }],
    [key(" ", { ctrl: true }), { kind: "toggle" }],
    [key("ArrowRight", { ctrl: true }), { kind: "next" }],
    [key("ArrowLeft", { meta: true }), { kind: "prev" }],
    [key("ArrowRight"), { kind: "seekBy", seconds: 5 }],
    [key("ArrowLeft", { shift: true }), { kind: "seekBy", seconds: -30 }],
    [key("ArrowUp", { ctrl: true }), { kind: "volumeBy", step: 0.1 }],
    [key("ArrowDown", { ctrl: true }), { kind: "volumeBy", step: -0.1 }],
    [key("ArrowUp"), null],
    [key("F", { ctrl: true }), { kind: "focusSearch" }],
    [key("f"), null],
    [key("/"), { kind: "focusSearch" }],
    [key("l", { ctrl: true }), { kind: "favourite" }],
    [key("[", { ctrl: true }), { kind: "back" }],
    [key("S"), { kind: "shuffle" }],
    [key("s", { ctrl: true }), null],
    [key("r"), { kind: "repeat" }],
    [key("m"), { kind: "mute" }],
    [key("e"), { kind: "equalizer" }],
    [key("Enter"), null],
  ])("%j", (press, action) => {
    expect(shortcutFor(press)).toEqual(action);
  });

  it("keys inside inputs, textareas and selects belong to the field", () => {
    document.body.innerHTML = `<input id="i"><textarea id="t"></textarea><select id="s"><option>a</option></select><label id="l"><input></label><button id="b"></button>`;
    for (const id of ["i", "t", "s"]) expect(isTextTarget(document.getElementById(id))).toBe(true);
    expect(isTextTarget(document.querySelector("#l input"))).toBe(true);
    expect(isTextTarget(document.getElementById("b"))).toBe(false);
    expect(isTextTarget(window)).toBe(false);
  });
});
