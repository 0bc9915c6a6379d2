// Playback in the main window against the running program: the queue's
// moves, gapless switches and crossfades, play counting, the saved queue,
// broken files, and the mini window following the main one.
import assert from "node:assert/strict";
import { after, afterEach, before, describe, it } from "node:test";
import {
  audioState,
  bar,
  barTitle,
  idsByTitle,
  makeBrokenTone,
  openMain,
  openPage,
  playCount,
  savedPlayer,
  seekTo,
  startWithLibrary,
  waitNoTimeout,
} from "./support/playback-library.mjs";
import { STATE_WAIT_MS } from "./support/program.mjs";

// The pause before the player moves on from a song that failed to play.
const ERROR_SKIP_MS = 800;

const TONES = [
  { file: "alpha.ogg", seconds: 8, title: "Alpha Tone", album: "One" },
  { file: "bravo.mp3", seconds: 8, title: "Bravo Tone", album: "Two" },
  { file: "charlie.ogg", seconds: 8, title: "Charlie Tone", album: "Three" },
];

let env;
let ids;

before(async () => {
  env = await startWithLibrary(
    TONES,
    (folder) => makeBrokenTone(folder, "delta.mp3", { title: "Delta Tone", album: "Four" }),
    TONES.length + 1,
  );
  const { page } = await openMain(env);
  ids = await idsByTitle(page);
  await page.close();
});
after(async () => {
  await env?.stop();
});
// A page left open by a failed test would go on playing and publishing.
afterEach(async () => {
  await Promise.all(env.browser.context.pages().map((p) => p.close()));
});

const A = () => ids["Alpha Tone"];
const B = () => ids["Bravo Tone"];
const C = () => ids["Charlie Tone"];
const D = () => ids["Delta Tone"];

const restored = (queue, extra = {}) => ({ queue, original: null, index: 0, position: 0, ...extra });

async function waitTitle(page, title) {
  await page.waitForFunction((t) => document.querySelector("footer > div:first-child .text-sm")?.textContent === t, title, {
    timeout: STATE_WAIT_MS,
  });
}
const waitPlaying = (page, playing) =>
  page.waitForSelector(`footer button[aria-label="${playing ? "Pause" : "Play"}"]`, { timeout: STATE_WAIT_MS });
const waitSaved = (page, test) =>
  page.waitForFunction((src) => {
    const saved = JSON.parse(localStorage.getItem("orvanta.player") ?? "null");
    return saved !== null && new Function("s", `return ${src}`)(saved);
  }, test, { timeout: STATE_WAIT_MS, polling: 200 });

describe("playback", () => {
  it("plays from the Songs page with no audio graph and switches gaplessly near the end", async () => {
    const { page, errors } = await openMain(env, { stored: {} });
    await page.getByRole("button", { name: "Songs", exact: true }).click();
    await page.getByRole("button", { name: "Play", exact: true }).first().click();
    await waitTitle(page, "Alpha Tone");
    await waitPlaying(page, true);
    await page.waitForFunction(() => Number(document.querySelector('footer [aria-label="Seek"]').getAttribute("aria-valuemax")) > 7);
    await seekTo(page, 0.8);
    await waitTitle(page, "Bravo Tone");
    const { sources, switchPlay } = await page.evaluate(() => ({
      sources: window.__sources,
      switchPlay: window.__plays.find((p) => p.src.includes("bravo.mp3") && p.volume > 0),
    }));
    assert.equal(sources, 0, "no graph while nothing needs it");
    const old = switchPlay.others.find((o) => o.src.includes("alpha.ogg"));
    assert.ok(old && !old.paused, "the old song still plays at the switch");
    assert.ok(old.remaining >= 0 && old.remaining <= 0.2, `switched ${old.remaining} s before the end`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("crossfades with equal-power curves when a crossfade is set", async () => {
    const { page } = await openMain(env, { stored: { crossfade: 2, ...restored([A(), B()]) } });
    await waitTitle(page, "Alpha Tone");
    await page.locator("footer").getByRole("button", { name: "Play", exact: true }).click();
    await waitPlaying(page, true);
    await seekTo(page, 0.55);
    await waitTitle(page, "Bravo Tone");
    const { sources, curves } = await page.evaluate(() => ({ sources: window.__sources, curves: window.__curves }));
    assert.equal(sources, 2, "both elements feed the graph");
    assert.equal(curves.length, 2);
    const rising = curves.find((c) => c.values[0] === 0);
    const falling = curves.find((c) => c.values[0] === 1);
    for (const c of [rising, falling]) {
      assert.equal(c.values.length, 64);
      assert.ok(Math.abs(c.duration - 2) < 1e-6, `fade of ${c.duration} s`);
    }
    assert.ok(Math.abs(rising.values[21] - Math.sin((21 / 63) * (Math.PI / 2))) < 1e-6);
    assert.ok(Math.abs(falling.values[21] - Math.cos((21 / 63) * (Math.PI / 2))) < 1e-6);
    assert.ok(Math.abs(falling.values[63]) < 1e-6);
    await page.close();
  });

  it("counts a play only while the song plays past the threshold", async () => {
    const before = await (async () => {
      const { page } = await openMain(env, { stored: restored([C()], { position: 6 }) });
      await waitTitle(page, "Charlie Tone");
      // Restored at 6 s (past the 4 s threshold) without playing, then seeking while paused.
      const seekValue = () => Number(document.querySelector('footer [role="slider"][aria-label="Seek"]')?.getAttribute("aria-valuenow"));
      await page.waitForFunction(`(${seekValue})() === 6`);
      await seekTo(page, 0.95);
      await page.waitForFunction(`(${seekValue})() > 6`);
      // Only a playing element counts, and none was ever asked to play.
      assert.deepEqual(await audioState(page), { plays: 0, anyPlaying: false });
      return { page, count: await playCount(page, C()) };
    })();
    const { page } = before;
    assert.equal(before.count, 0, "restoring or seeking while paused is no play");
    await page.locator("footer").getByRole("button", { name: "Play", exact: true }).click();
    await page.waitForFunction(async (id) => (await window.bridgeUnderTest.api.getSongs([id]))[0].playCount === 1, C(), {
      polling: 200,
      timeout: STATE_WAIT_MS,
    });
    // The song ends (repeat off): it stays shown, stopped at 0; playing it again counts nothing more.
    await waitPlaying(page, false);
    assert.equal((await bar(page)).position, 0);
    await page.locator("footer").getByRole("button", { name: "Play", exact: true }).click();
    await waitPlaying(page, true);
    await seekTo(page, 0.9);
    await waitPlaying(page, false);
    assert.equal(await playCount(page, C()), 1);
    await page.close();
  });

  it("moves with Next and Previous through the repeat modes", async () => {
    const { page } = await openMain(env, { stored: restored([A(), B(), C()]) });
    await waitTitle(page, "Alpha Tone");
    const press = (name) => page.locator("footer").getByRole("button", { name, exact: true }).click();
    const steps = [
      ["Next", "Bravo Tone"],
      ["Next", "Charlie Tone"],
      ["Next", "Charlie Tone", "repeat off: Next on the last song stops there"],
      ["Repeat: off", "Charlie Tone"],
      ["Next", "Alpha Tone", "repeat all wraps to the first"],
      ["Previous", "Charlie Tone", "Previous on the first wraps with repeat all"],
      ["Repeat: all", "Charlie Tone"],
      ["Previous", "Bravo Tone"],
      ["Next", "Charlie Tone", "Next moves on with repeat one"],
      ["Repeat: one", "Charlie Tone"],
      ["Previous", "Bravo Tone"],
      ["Previous", "Alpha Tone"],
      ["Previous", "Alpha Tone", "repeat off: Previous on the first song rewinds"],
    ];
    for (const [i, [button, title, why]] of steps.entries()) {
      await press(button);
      await waitTitle(page, title).catch(() => {});
      assert.equal(await barTitle(page), title, `step ${i + 1}: ${why ?? button}`);
    }
    await page.waitForSelector('footer button[aria-label="Repeat: off"]');
    await page.close();
  });

  it("shuffles keeping duplicate entries and returns to the same order on the same song", async () => {
    const queue = [A(), B(), A(), C(), A()];
    const { page } = await openMain(env, { stored: restored(queue, { index: 1 }) });
    await waitTitle(page, "Bravo Tone");
    await page.locator("footer").getByRole("button", { name: "Shuffle off" }).click();
    await waitSaved(page, "s.shuffle === true");
    const on = await savedPlayer(page);
    assert.deepEqual(on.original, queue);
    assert.equal(on.queue[0], B());
    assert.equal(on.index, 0);
    assert.deepEqual([...on.queue].sort(), [...queue].sort());
    await page.locator("footer").getByRole("button", { name: "Shuffle on" }).click();
    await waitSaved(page, "s.shuffle === false");
    const off = await savedPlayer(page);
    assert.deepEqual(off.queue, queue);
    assert.equal(off.original, null);
    assert.equal(off.index, 1);
    assert.equal(await barTitle(page), "Bravo Tone");
    await page.close();
  });

  it("saves the queue with its keys in order and restores it paused after a reload", async () => {
    const { page } = await openMain(env, { stored: restored([B()], { volume: 0.5, repeat: "one" }) });
    await waitTitle(page, "Bravo Tone");
    await page.locator("footer").getByRole("button", { name: "Play", exact: true }).click();
    await waitPlaying(page, true);
    // While playing, the position is saved every 10 s.
    await waitSaved(page, "s.position >= 1");
    await page.locator("footer").getByRole("button", { name: "Pause", exact: true }).click();
    await waitPlaying(page, false);
    const saved = await savedPlayer(page);
    assert.deepEqual(Object.keys(saved), [
      "volume", "muted", "shuffle", "repeat", "crossfade", "crossfadeAlbums", "levelling", "queue", "original", "index", "position",
    ]);
    assert.deepEqual({ ...saved, position: 0 }, {
      volume: 0.5, muted: false, shuffle: false, repeat: "one", crossfade: 0, crossfadeAlbums: false, levelling: "off",
      queue: [B()], original: null, index: 0, position: 0,
    });
    await page.reload();
    await page.waitForSelector("footer");
    await waitTitle(page, "Bravo Tone");
    await page.waitForFunction(
      (p) => Number(document.querySelector('footer [aria-label="Seek"]').getAttribute("aria-valuenow")) === p,
      saved.position,
    );
    assert.equal((await bar(page)).playing, false);
    assert.equal(await page.locator("footer").getByRole("button", { name: "Repeat: one" }).count(), 1);
    await page.close();
  });

  it("skips a broken file with one toast and plays on", async () => {
    const { page } = await openMain(env, { stored: restored([D(), A()]) });
    await waitTitle(page, "Delta Tone");
    await page.locator("footer").getByRole("button", { name: "Play", exact: true }).click();
    await waitTitle(page, "Alpha Tone");
    await waitPlaying(page, true);
    const toasts = await page.getByText('Can\'t play "Delta Tone"').allTextContents();
    assert.deepEqual(toasts, ['Can\'t play "Delta Tone" — the file may be missing or unsupported.']);
    await page.close();
  });

  it("stops skipping at the fifth broken file in a row", async () => {
    const { page } = await openMain(env, { stored: restored([D(), D(), D(), D(), D(), A()]) });
    await waitTitle(page, "Delta Tone");
    await page.locator("footer").getByRole("button", { name: "Play", exact: true }).click();
    await waitSaved(page, "s.index === 4");
    // The fifth failure has happened and no skip is waiting.
    await page.waitForFunction(() => window.__els.some((e) => e.getAttribute("src") && e.error !== null));
    await waitNoTimeout(page, ERROR_SKIP_MS);
    assert.equal((await savedPlayer(page)).index, 4);
    assert.equal(await barTitle(page), "Delta Tone");
    assert.equal((await bar(page)).playing, false);
    await page.close();
  });

  it("media keys: play only plays and pause only pauses", async () => {
    const { page } = await openMain(env, { stored: restored([A(), B()]) });
    await waitTitle(page, "Alpha Tone");
    const key = (action) => page.evaluate((a) => window.__media[a]({ action: a }), action);
    // The keys act at once: an element asked to play or pause changes on the spot.
    await key("pause");
    assert.deepEqual(await audioState(page), { plays: 0, anyPlaying: false }, "pause while paused stays paused");
    await key("play");
    await waitPlaying(page, true);
    const plays = (await audioState(page)).plays;
    await key("play");
    assert.deepEqual(await audioState(page), { plays, anyPlaying: true }, "play while playing keeps playing");
    await key("pause");
    await waitPlaying(page, false);
    await key("nexttrack");
    await waitTitle(page, "Bravo Tone");
  });

  it("a skip after a broken file is dropped once another song was chosen", async () => {
    // The restored song fails as it loads, which starts the 800 ms skip. Next is
    // chosen in the same turn as the error shows, so always before the skip
    // however busy the machine is: the skip must not move on from it.
    const chooseNextOnError = () => {
      const watch = new MutationObserver(() => {
        if (!document.body?.textContent.includes('Can\'t play "Delta Tone"')) return;
        watch.disconnect();
        document.querySelector('footer button[aria-label="Next"]').click();
        window.__nextChosen = true;
      });
      watch.observe(document, { childList: true, subtree: true, characterData: true });
    };
    const { page } = await openMain(env, { stored: restored([D(), A(), B()]), init: chooseNextOnError });
    await page.waitForFunction(() => window.__nextChosen === true, null, { timeout: STATE_WAIT_MS });
    await waitTitle(page, "Alpha Tone");
    // The skip's time has come and gone.
    await waitNoTimeout(page, ERROR_SKIP_MS);
    assert.equal(await barTitle(page), "Alpha Tone");
    await waitPlaying(page, true);
  });

  it("the mini window follows the main one and sends its buttons back", async () => {
    const { page } = await openMain(env, { stored: restored([A(), B()]) });
    await waitTitle(page, "Alpha Tone");
    const mini = (await openPage(env.browser.context)).page;
    await mini.goto(`${env.program.launchUrl}&window=mini`);
    await mini.waitForSelector('[data-window="mini"]');
    await mini.getByText("Alpha Tone", { exact: true }).waitFor();
    await mini.getByRole("button", { name: "Play", exact: true }).click();
    await waitPlaying(page, true);
    await mini.getByRole("button", { name: "Pause", exact: true }).waitFor();
    await mini.getByRole("button", { name: "Next", exact: true }).click();
    await waitTitle(page, "Bravo Tone");
    await mini.getByText("Bravo Tone", { exact: true }).waitFor();
    await mini.getByRole("button", { name: "Pause", exact: true }).click();
    await waitPlaying(page, false);
    await mini.getByRole("button", { name: "Play", exact: true }).waitFor();
    // A seek right after the pause falls inside the publishing interval; it still arrives.
    await seekTo(page, 0.5);
    await mini.waitForFunction(() => document.querySelector('[aria-label="Seek"]').getAttribute("aria-valuenow") === "4");
    await mini.close();
    await page.close();
  });
});
