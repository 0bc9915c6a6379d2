// Playlists, smart playlists, mixtapes, search, the folder browser, listening
// stats and Settings, end to end against `orvanta --headless` with a small
// library of generated tones in nested folders.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { openWithLibrary } from "./support/bridge-bundle.mjs";
import { openBrowser, openPage } from "./support/browser.mjs";
import { makeTone } from "./support/playback-library.mjs";
import { startProgram, STATE_WAIT_MS } from "./support/program.mjs";

let home;
let music;
let extra;
let program;
let browser;
let page;
let errors;
let coverPath;

const TONES = [
  ["Artist A/Album X/01 Rain.ogg", { seconds: 4, title: "Rain", album: "Album X", artist: "Artist A", track: 1 }],
  ["Artist A/Album X/02 Wind.ogg", { seconds: 3, title: "Wind", album: "Album X", artist: "Artist A", track: 2 }],
  ["Artist A/Album Y/01 Sun.ogg", { seconds: 2, title: "Sun", album: "Album Y", artist: "Artist A", track: 1 }],
  ["Artist B/Album Z/01 Moon.ogg", { seconds: 2, title: "Moon", album: "Album Z", artist: "Artist B", track: 1 }],
  ["Loose.ogg", { seconds: 1, title: "Loose", album: "Singles", artist: "Artist C", track: 1 }],
];

before(async () => {
  home = await mkdtemp(path.join(tmpdir(), "orvanta-collections-"));
  music = path.join(home, "Music");
  extra = path.join(home, "Extra");
  let i = 0;
  for (const [file, tags] of TONES) {
    const dir = path.join(music, path.dirname(file));
    await mkdir(dir, { recursive: true });
    await makeTone(dir, path.basename(file), { freq: 300 + 60 * i++, ...tags });
  }
  await mkdir(extra, { recursive: true });
  await makeTone(extra, "Extra.ogg", { seconds: 1, title: "Extra Song", album: "Extras" });
  // Answers to the dialogs in the order the tests open them: the mixtape
  // cover's save dialog, then Settings' Add Folder….
  coverPath = path.join(home, "Drive cover");
  [program, browser] = await Promise.all([startProgram({ dialogAnswers: [coverPath, [extra]] }), openBrowser()]);
  ({ page, errors } = await openPage(browser.context));
  await page.setViewportSize({ width: 1280, height: 900 });
  await openWithLibrary(page, program.launchUrl, music, 5);
});
after(async () => {
  await browser?.close();
  await program?.stop();
  if (home) await rm(home, { recursive: true, force: true });
});

const sidebar = () => page.locator("aside");
const nav = (name) => sidebar().getByRole("button", { name, exact: true }).click();
const api = (method, ...args) => page.evaluate(([m, a]) => window.bridgeUnderTest.api[m](...a), [method, args]);
const rowTitles = () => page.locator("[data-song-list] [role=row] span.truncate:is(.text-cream, .text-amber)").allTextContents();
const playerTitle = () => page.locator("footer > div:first-child .text-sm").first().textContent();

async function newFromSidebar(item, name) {
  await page.getByRole("button", { name: "New playlist" }).click();
  await page.getByRole("menuitem", { name: item }).click();
  if (name !== undefined) {
    const dialog = page.getByRole("dialog");
    await dialog.getByPlaceholder("Name").fill(name);
    await dialog.getByRole("button", { name: "Create" }).click();
  }
}

async function dragTo(from, to) {
  const a = await from.boundingBox();
  const b = await to.boundingBox();
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + a.width / 2 + 10, a.y + a.height / 2 + 3, { steps: 2 });
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 8 });
  await page.mouse.up();
}

describe("collections", () => {
  it("makes a playlist, fills it by menu and by drag, reorders it and plays it", async () => {
    await newFromSidebar("New Playlist…", "Road");
    await page.getByText("This playlist is empty").waitFor();

    await nav("Songs");
    await page.locator("[data-song-list] [role=row]").first().waitFor();
    const titles = await rowTitles();
    await page.locator("[data-song-list] [role=row]").first().click({ button: "right" });
    await page.getByRole("menuitem", { name: "Add to Playlist" }).hover();
    await page.getByRole("menuitem", { name: "Road" }).click();
    await page.getByText(`Added "${titles[0]}" to Road`).waitFor();
    await dragTo(page.locator("[data-song-list] [role=row]").nth(1), page.locator("[data-drop-playlist]", { hasText: "Road" }));
    await page.waitForFunction(() => document.querySelector("[data-drop-playlist] span.tabular-nums")?.textContent === "2");

    await page.locator("[data-drop-playlist]", { hasText: "Road" }).click();
    await page.getByRole("heading", { name: "Road" }).waitFor();
    await page.waitForFunction((n) => document.querySelectorAll("[data-song-list] [role=row]").length === n, 2);
    assert.deepEqual(await rowTitles(), titles.slice(0, 2));
    // Drag the second row onto the first: the order is stored and read back.
    await dragTo(page.locator("[data-song-list] [role=row]").nth(1), page.locator("[data-song-list] [role=row]").nth(0));
    await page.waitForFunction((want) => {
      const rows = [...document.querySelectorAll("[data-song-list] [role=row] span.truncate.text-cream, [data-song-list] [role=row] span.truncate.text-amber")];
      return rows.map((r) => r.textContent).join("|") === want;
    }, [titles[1], titles[0]].join("|"));

    await page.locator("main").getByRole("button", { name: "Play", exact: true }).click();
    await page.waitForFunction((t) => document.querySelector("footer > div:first-child .text-sm")?.textContent === t, titles[1], { timeout: STATE_WAIT_MS });
    await page.locator("footer").getByRole("button", { name: "Pause" }).click();
  });

  it("makes a smart playlist and edits its rules", async () => {
    await newFromSidebar("New Smart Playlist…");
    const dialog = page.getByRole("dialog", { name: "New Smart Playlist" });
    await dialog.getByLabel("Name").fill("From X");
    // The first rule becomes Album contains "Album X"; the second goes.
    const first = dialog.locator("[data-smart-rule]").first();
    await first.getByLabel("Field").selectOption("album");
    await first.getByLabel("Operator").selectOption("contains");
    await first.getByLabel("Value").fill("Album X");
    await dialog.locator("[data-smart-rule]").nth(1).getByRole("button", { name: "Remove rule" }).click();
    // A blank text rule is not saved.
    await dialog.getByRole("button", { name: "Add rule" }).click();
    await dialog.getByRole("button", { name: "Create" }).click();
    await page.getByRole("heading", { name: "From X" }).waitFor();
    await page.getByText("Smart Playlist", { exact: true }).waitFor();
    await page.waitForFunction(() => document.querySelectorAll("[data-song-list] [role=row]").length === 2);
    const stored = (await api("playlists")).find((p) => p.name === "From X");
    assert.deepEqual(JSON.parse(stored.rules).rules, [{ field: "album", op: "contains", value: "Album X" }]);

    await page.getByRole("button", { name: "Edit Rules" }).click();
    const edit = page.getByRole("dialog", { name: "Edit Smart Playlist" });
    assert.equal(await edit.getByLabel("Value").inputValue(), "Album X");
    await edit.getByPlaceholder("no limit").fill("1");
    await edit.getByRole("button", { name: "Save" }).click();
    await page.getByRole("dialog").waitFor({ state: "detached" });
    await page.waitForFunction(() => document.querySelectorAll("[data-song-list] [role=row]").length === 1);
    await page.getByText("1 song ·", { exact: false }).waitFor();
  });

  it("fills a mixtape, balances it and keeps a label edited just before leaving", async () => {
    await newFromSidebar("New Mixtape…", "Drive");
    await page.getByText("A blank tape").waitFor();
    const drive = (await api("playlists")).find((p) => p.name === "Drive");
    // Every song onto the tape: they all fit on side A of a C-60.
    const ids = (await api("songIds", "title", false)).slice(0, 4);
    await api("addToPlaylist", drive.id, ids, null);
    await nav("Albums");
    await page.locator("[data-drop-playlist]", { hasText: "Drive" }).click();
    await page.locator('[data-tape-side="A"] [data-tape-row]').nth(3).waitFor();
    assert.equal(await page.locator('[data-tape-side="B"] [data-tape-row]').count(), 0);
    await page.getByText("Side B is blank. Songs move here once Side A is full.").waitFor();

    await page.getByRole("button", { name: "Balance Sides" }).click();
    await page.locator('[data-tape-side="B"] [data-tape-row]').first().waitFor();
    const stored = await api("playlist", drive.id);
    assert.ok(stored.sides.includes("A") && stored.sides.includes("B"), `sides ${stored.sides}`);
    assert.deepEqual(stored.songs.map((s) => s.id).sort(), [...ids].sort());

    // Moving the first song of side B to side A appends it to side A.
    const firstB = await page.locator('[data-tape-side="B"] [data-tape-row] .text-sm').first().textContent();
    await page.locator('[data-tape-side="B"] [data-tape-row]').first().hover();
    await page.locator('[data-tape-side="B"] [data-tape-row]').first().getByRole("button", { name: "Move to Side A" }).click();
    assert.equal(await page.locator('[data-tape-side="A"] [data-tape-row] .text-sm').last().textContent(), firstB);

    await page.getByRole("button", { name: "Label", exact: true }).click();
    const label = page.locator("[data-label-editor]").getByLabel("Label", { exact: true });
    await label.fill("Sunday Drive");
    await page.getByRole("button", { name: "Label colour #4fa3a5" }).click();
    await nav("Albums"); // within the save delay
    await page.waitForFunction(
      async (id) => {
        const c = await window.bridgeUnderTest.api.playlist(id);
        const m = JSON.parse(c.playlist.meta);
        return m.label === "Sunday Drive" && m.color === "#4fa3a5";
      },
      drive.id,
      { polling: 100, timeout: STATE_WAIT_MS },
    );
    await page.locator("[data-drop-playlist]", { hasText: "Drive" }).click();
    await page.getByRole("img", { name: "Cassette: Sunday Drive, side A" }).first().waitFor();

    // The picture is drawn at twice its size and written as a PNG.
    await page.getByRole("button", { name: "Save Cover" }).click();
    await page.locator("[data-toast]", { hasText: "Cover saved" }).waitFor();
    const png = await readFile(`${coverPath}.png`);
    // The IHDR chunk's width and height: 2000 wide, twice the picture's height.
    assert.equal(png.readUInt32BE(16), 2000);
    assert.equal(png.readUInt32BE(20) % 2, 0);
    // The label and the titles are hand-lettered as on screen: the picture differs
    // from the same cover drawn in the fallback face, and from it drawn without
    // its hand-lettered texts (so they are there, in the face).
    const [fromFallback, fromBlank] = await page.evaluate(async (saved) => {
      const svg = document.querySelector('[aria-hidden="true"] svg[viewBox^="0 0 1000 "]');
      const style = getComputedStyle(document.documentElement);
      let text = new XMLSerializer().serializeToString(svg);
      for (const name of ["--font-hand", "--font-sans", "--font-display"])
        text = text.split(`var(${name})`).join(style.getPropertyValue(name).trim().replace(/"/g, "'"));
      const blank = new DOMParser().parseFromString(text, "image/svg+xml");
      for (const t of [...blank.querySelectorAll("text")]) if (t.getAttribute("font-family").includes("Permanent Marker")) t.remove();
      const width = 2000;
      const height = svg.viewBox.baseVal.height * 2;
      const pixels = async (src) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        const canvas = document.createElement("canvas");
        canvas.width = width;
        canvas.height = height;
        const ctx = canvas.getContext("2d");
        ctx.drawImage(image, 0, 0, width, height);
        return ctx.getImageData(0, 0, width, height).data;
      };
      const asSvg = (t) => "data:image/svg+xml;charset=utf-8," + encodeURIComponent(t);
      const differing = (a, b) => {
        let count = 0;
        for (let i = 0; i < a.length; i += 4) if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) > 90) count++;
        return count;
      };
      const mine = await pixels(`data:image/png;base64,${saved}`);
      return [
        differing(mine, await pixels(asSvg(text))),
        differing(mine, await pixels(asSvg(new XMLSerializer().serializeToString(blank)))),
      ];
    }, png.toString("base64"));
    assert.ok(fromFallback > 2000, `${fromFallback} pixels differ from the fallback face`);
    assert.ok(fromBlank > 2000, `${fromBlank} pixels differ from the cover without its hand-lettered texts`);
  });

  it("search shows its sections and the empty result", async () => {
    const box = page.getByRole("searchbox", { name: "Search your music" });
    await box.fill("Album X");
    await page.locator("[data-search-results]").waitFor();
    await page.getByRole("heading", { name: "Albums" }).waitFor();
    await page.getByRole("heading", { name: "Songs" }).waitFor();
    await page.locator("[data-album-card]").first().waitFor();
    await box.fill("xyzzy");
    await page.getByText("No results for “xyzzy”").waitFor();
    await box.fill("");
  });

  it("opens a folder two levels down and plays it", async () => {
    await nav("Folders");
    await page.getByRole("navigation", { name: "Folder path" }).waitFor();
    await page.getByText("Add Folder…").waitFor();
    // Songs lying directly in the library folder are listed under the cards.
    await page.getByRole("heading", { name: "Songs in this folder" }).waitFor();
    await page.locator('[data-folder-card$="/Artist A"]').click();
    await page.getByRole("heading", { name: "Artist A", exact: true }).waitFor();
    await page.getByText("2 folders · 3 songs").waitFor();
    await page.locator('[data-folder-card$="/Album X"]').click();
    await page.getByRole("heading", { name: "Album X", exact: true }).waitFor();
    assert.deepEqual(await page.getByRole("navigation", { name: "Folder path" }).locator("button, span.text-cream").allTextContents(), [
      "Music",
      "Artist A",
      "Album X",
    ]);
    await page.locator("main").getByRole("button", { name: "Play", exact: true }).click();
    await page.waitForFunction(() => ["Rain", "Wind"].includes(document.querySelector("footer > div:first-child .text-sm")?.textContent), null, {
      timeout: STATE_WAIT_MS,
    });
    assert.equal(await playerTitle(), "Rain");
    await page.locator("footer").getByRole("button", { name: "Pause" }).click();
  });

  it("shows listening stats after a few plays", async () => {
    const ids = await api("songIds", "title", false);
    for (const id of [ids[0], ids[0], ids[1]]) await api("recordPlay", id);
    await nav("Listening Stats");
    await page.getByRole("heading", { name: "Listening Stats" }).waitFor();
    await page.locator('[data-stat-tile="Plays"]', { hasText: /^\d+Plays$/ }).waitFor();
    const plays = Number((await page.locator('[data-stat-tile="Plays"] div').first().textContent()).replace(/\D/g, ""));
    assert.ok(plays >= 3, `${plays} plays`);
    await page.getByRole("img", { name: "Plays per day" }).waitFor();
    assert.ok((await page.locator('[data-heatmap] [data-level="4"]').count()) >= 1);
    await page.getByRole("radio", { name: "All time" }).click();
    await page.getByRole("img", { name: "Plays per month" }).waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem("orvan.statsPeriod")), "all");
  });

  it("Settings adds a folder through the dialog and removes it after asking", async () => {
    await nav("Settings");
    await page.getByRole("heading", { name: "Settings" }).waitFor();
    await page.locator('[data-library-tile="Songs"]').waitFor();
    await page.getByRole("button", { name: "Add Folder…" }).click();
    // Adding a folder opens its page; back to Settings, where it is listed.
    await page.getByRole("heading", { name: "Extra", exact: true }).waitFor();
    await page.waitForFunction(async () => (await window.bridgeUnderTest.api.songsCount()) >= 6, null, { polling: 200, timeout: STATE_WAIT_MS });
    await nav("Settings");
    await page.locator(`[data-library-folder="${extra}"]`).waitFor();
    await page.locator(`[data-library-folder="${extra}"]`).getByRole("button", { name: "Remove from library" }).click();
    const dialog = page.getByRole("dialog", { name: "Remove Folder from Library" });
    await dialog.getByText(`Stop including "${extra}" in your library?`, { exact: false }).waitFor();
    await dialog.getByRole("button", { name: "Remove" }).click();
    await page.locator(`[data-library-folder="${extra}"]`).waitFor({ state: "detached" });
    await page.locator("[data-toast]", { hasText: `Removed ${extra}` }).waitFor();
    assert.equal(await page.locator(`[data-library-folder="${music}"]`).getByText("Main").count(), 1);
    await page.waitForFunction(async () => (await window.bridgeUnderTest.api.songsCount()) === 5, null, { polling: 200, timeout: STATE_WAIT_MS });
    assert.deepEqual(errors, []);
  });
});
