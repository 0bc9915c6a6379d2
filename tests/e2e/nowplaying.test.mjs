// Now playing, the queue page and the Sound page against the running program:
// lyrics following playback from a .lrc file, the queue page's counts, presets
// and bands of the equalizer, the levelling chips with the loudness status, and
// the page's own font and list colours.
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import path from "node:path";
import { after, afterEach, before, describe, it } from "node:test";
import { idsByTitle, openMain, savedPlayer, startWithLibrary } from "./support/playback-library.mjs";
import { STATE_WAIT_MS } from "./support/program.mjs";

const TONES = [
  { file: "lyric.ogg", seconds: 8, title: "Lyric Tone", album: "Words" },
  { file: "alpha.ogg", seconds: 6, title: "Alpha Tone", album: "One" },
  { file: "bravo.ogg", seconds: 6, title: "Bravo Tone", album: "Two" },
  { file: "charlie.ogg", seconds: 6, title: "Charlie Tone", album: "Three" },
];
// Windows line ends, a byte-order mark, metadata and an offset, as real files have them.
const LRC = "\uFEFF[ti:Lyric Tone]\r\n[offset:-250]\r\n[00:00.25]First line\r\n[00:02.2]Second <b>line</b>\r\n[00:04.20][00:30.00]Third line\r\n";

let env;
let ids;

before(async () => {
  env = await startWithLibrary(TONES, (folder) => writeFile(path.join(folder, "lyric.lrc"), LRC));
  const { page } = await openMain(env);
  ids = await idsByTitle(page);
  await page.close();
});
after(async () => {
  await env?.stop();
});
afterEach(async () => {
  await Promise.all(env.browser.context.pages().map((p) => p.close()));
});

const restored = (queue, extra = {}) => ({ queue, original: null, index: 0, position: 0, ...extra });

async function openWith(stored, prefs = {}) {
  const opened = await openMain(env, { stored });
  if (Object.keys(prefs).length > 0) {
    await opened.page.evaluate((p) => {
      for (const [k, v] of Object.entries(p)) localStorage.setItem(k, v);
    }, prefs);
    await opened.page.reload();
    await opened.page.waitForSelector("footer");
  }
  return opened;
}

const barButton = (page, name) => page.locator("footer").getByRole("button", { name, exact: true });
const headerText = (page) => page.locator("main header").first().textContent();

describe("now playing", () => {
  it("the active lyric line follows playback", async () => {
    const { page, errors } = await openWith(restored([ids["Lyric Tone"]]), { "orvan.nowPlayingPanel": "lyrics" });
    await barButton(page, "Cassette view").click();
    const panel = page.getByRole("region", { name: "Lyrics" });
    await panel.getByText("First line").waitFor({ timeout: STATE_WAIT_MS });
    await panel.getByText(".lrc file").waitFor();
    // Markup in lyrics is text.
    await panel.getByText("Second <b>line</b>").waitFor();
    assert.equal(await panel.locator("b").count(), 0);
    // Sorted by time: the 30 s line comes last.
    const lines = await panel.locator("button[data-line]").allTextContents();
    assert.deepEqual(lines, ["First line", "Second <b>line</b>", "Third line", "Third line"]);
    const active = () => panel.locator('[aria-current="true"]').textContent({ timeout: STATE_WAIT_MS });
    await barButton(page, "Play").click();
    await page.waitForFunction(() => document.querySelector('[aria-current="true"]')?.textContent === "Second <b>line</b>", null, {
      timeout: STATE_WAIT_MS,
    });
    await page.waitForFunction(() => document.querySelector('[aria-current="true"]')?.dataset.line === "2", null, { timeout: STATE_WAIT_MS });
    assert.equal(await active(), "Third line");
    // A click on a line seeks there.
    await panel.getByText("First line").click();
    await page.waitForFunction(() => document.querySelector('[aria-current="true"]')?.dataset.line === "0", null, { timeout: STATE_WAIT_MS });
    assert.deepEqual(errors, []);
  });

  it("the queue page counts after shuffle, remove and clear upcoming", async () => {
    const queue = ["Alpha Tone", "Bravo Tone", "Charlie Tone", "Alpha Tone", "Lyric Tone"].map((t) => ids[t]);
    const { page } = await openWith(restored(queue, { index: 1 }));
    await barButton(page, "Queue").click();
    await page.getByRole("heading", { name: "Queue" }).waitFor();
    const meta = async (text) => {
      await page.waitForFunction((t) => document.querySelector("main header")?.textContent?.includes(t), text, { timeout: STATE_WAIT_MS });
    };
    await meta("Song 2 of 5 songs · 3 songs up next");
    await page.locator("[data-song-list] [role=row]").nth(4).waitFor();

    await barButton(page, "Shuffle off").click();
    await meta("Song 1 of 5 songs · 4 songs up next");
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("orvanta.player") ?? "{}").shuffle === true, null, { timeout: STATE_WAIT_MS });
    const shuffled = await savedPlayer(page);
    assert.equal(shuffled.queue[0], ids["Bravo Tone"]);

    // Remove the last entry through its menu.
    await page.locator("[data-song-list] [role=row]").nth(4).click({ button: "right" });
    await page.getByRole("menuitem", { name: "Remove from Queue" }).click();
    await meta("Song 1 of 4 songs · 3 songs up next");

    await page.getByRole("button", { name: "Clear Up Next" }).click();
    await meta("Song 1 of 1 song · 0 songs up next");
    assert.equal(await page.getByRole("button", { name: "Clear Up Next" }).isDisabled(), true);
    assert.equal(await page.locator("[data-song-list] [role=row]").count(), 1);
  });
});

describe("the Sound page", () => {
  // Each test starts from the saved sound settings' defaults: the equalizer off, Flat.
  const openSound = async () => {
    const opened = await openWith(restored([ids["Alpha Tone"]]), { "orvanta.eq": "{}" });
    await barButton(opened.page, "Sound").click();
    await opened.page.getByRole("heading", { name: "Sound" }).waitFor();
    return opened;
  };
  const savedSound = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("orvanta.eq") ?? "null"));

  it("a preset chosen while the equalizer is off switches it on", async () => {
    const { page } = await openSound();
    assert.match(await headerText(page), /Equalizer off/);
    await page.getByRole("button", { name: "Rock", exact: true }).click();
    assert.match(await headerText(page), /Equalizer on · Rock/);
    assert.equal(await page.getByRole("switch", { name: "Equalizer on/off" }).getAttribute("aria-checked"), "true");
    assert.equal(await page.getByRole("button", { name: "Rock", exact: true }).getAttribute("aria-pressed"), "true");
    await barButton(page, "Sound (effects on)").waitFor();
    const saved = await savedSound(page);
    assert.equal(saved.enabled, true);
    assert.equal(saved.presetId, "rock");
    // The E key switches it off again.
    await page.locator("main").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("e");
    assert.match(await headerText(page), /Equalizer off/);
    await barButton(page, "Sound").waitFor();
  });

  it("a band moved by keyboard", async () => {
    const { page } = await openSound();
    const band = page.getByRole("slider", { name: "1k Hz" });
    await band.focus();
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("Shift+ArrowDown");
    assert.equal(await band.getAttribute("aria-valuenow"), "-2");
    assert.equal(await band.getAttribute("aria-valuetext"), "-2 dB");
    const saved = await savedSound(page);
    assert.equal(saved.bands[5], -2);
    assert.equal(saved.enabled, true);
    assert.match(await headerText(page), /Equalizer on · Custom/);
  });

  it("the levelling chips with the loudness status", async () => {
    const { page } = await openSound();
    const playback = page.getByRole("region", { name: "Playback" });
    await playback.getByText(/All 4 songs measured\.|Measuring loudness in the background: \d of 4 songs done\./).waitFor({ timeout: STATE_WAIT_MS });
    await playback.getByRole("button", { name: "Track", exact: true }).click();
    assert.equal(await playback.getByRole("button", { name: "Track", exact: true }).getAttribute("aria-pressed"), "true");
    await playback.getByText("Every song is brought to a similar loudness.").waitFor();
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("orvanta.player") ?? "{}").levelling === "track", null, {
      timeout: STATE_WAIT_MS,
    });
    await page.getByRole("region", { name: "Playback" }).getByText("All 4 songs measured.").waitFor({ timeout: STATE_WAIT_MS });
  });

  it("the hand-lettered font comes with the page and select lists read cream on brown", async () => {
    const { page } = await openSound();
    const font = await page.evaluate(async () => (await document.fonts.load('16px "Permanent Marker"')).length);
    assert.ok(font > 0, "Permanent Marker is served with the page");
    const option = await page.evaluate(() => {
      const o = document.querySelector("select option");
      const s = getComputedStyle(o);
      return { bg: s.backgroundColor, fg: s.color, scheme: getComputedStyle(document.documentElement).colorScheme };
    });
    assert.deepEqual(option, { bg: "rgb(42, 34, 28)", fg: "rgb(243, 233, 215)", scheme: "dark" });
  });
});
