// A music folder of short generated tones for the playback tests, the
// program with that folder as its library, and page instrumentation that
// watches the audio elements and the audio graph from outside the page.
import { execFile } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { addBridge } from "./bridge-bundle.mjs";
import { openBrowser, openPage } from "./browser.mjs";
import { startProgram, STATE_WAIT_MS } from "./program.mjs";

const run = promisify(execFile);

/** Makes a tone file: `seconds` long, tagged with title, artist and album. */
export async function makeTone(folder, file, { seconds, title, album, artist = "Tone Maker", freq = 440, track = 1 }) {
  const target = path.join(folder, file);
  const codec = file.endsWith(".mp3") ? ["-c:a", "libmp3lame", "-b:a", "64k"] : ["-c:a", "libvorbis", "-q:a", "0"];
  await run("ffmpeg", [
    "-hide_banner", "-loglevel", "error", "-y",
    "-f", "lavfi", "-i", `sine=frequency=${freq}:duration=${seconds}:sample_rate=22050`,
    "-ac", "2", ...codec,
    "-metadata", `title=${title}`, "-metadata", `artist=${artist}`, "-metadata", `album=${album}`, "-metadata", `track=${track}`,
    target,
  ]);
  return target;
}

/**
 * Starts the program with a library of the given tones ({file, seconds, title,
 * album}) and a browser. Returns { program, browser, folder, call, stop }.
 */
export async function startWithLibrary(tones, addMore = async () => {}, songCount = tones.length) {
  const folder = await mkdtemp(path.join(tmpdir(), "orvanta-tones-"));
  await Promise.all(tones.map((t, i) => makeTone(folder, t.file, { freq: 300 + 60 * i, ...t })));
  await addMore(folder);
  const [program, browser] = await Promise.all([startProgram(), openBrowser()]);
  const { page } = await openPage(browser.context);
  await page.goto(program.launchUrl);
  await page.waitForSelector("#root > [data-window]");
  await addBridge(page);
  await page.evaluate((dir) => window.bridgeUnderTest.api.setMusicFolder(dir), folder);
  await page.waitForFunction(
    async (n) => (await window.bridgeUnderTest.api.songsCount()) >= n,
    songCount,
    { polling: 200, timeout: STATE_WAIT_MS },
  );
  await page.close();
  return {
    program,
    browser,
    folder,
    async stop() {
      await browser.close();
      await program.stop();
      await rm(folder, { recursive: true, force: true });
    },
  };
}

/** Replaces a scanned file's bytes with junk, so the web view cannot decode it. */
export async function breakFile(folder, file) {
  await writeFile(path.join(folder, file), Buffer.alloc(4096, 0x5a));
}

// Runs in the page before its own scripts: keeps every audio element the page
// makes, logs their play calls with what the other elements had left, and
// counts media-element sources and fade curves of the audio graph, keeps
// the media-key handlers, and the delays of the page's pending timeouts (so a
// test can tell that something timed is over instead of waiting it out).
function instrument() {
  const w = window;
  w.__pending = new Map();
  const nativeSetTimeout = w.setTimeout.bind(w);
  const nativeClearTimeout = w.clearTimeout.bind(w);
  w.setTimeout = (fn, ms, ...args) => {
    const id = nativeSetTimeout(
      (...a) => {
        w.__pending.delete(id);
        if (typeof fn === "function") fn(...a);
      },
      ms,
      ...args,
    );
    w.__pending.set(id, Number(ms) || 0);
    return id;
  };
  w.clearTimeout = (id) => {
    w.__pending.delete(id);
    nativeClearTimeout(id);
  };
  w.__els = [];
  w.__plays = [];
  w.__sources = 0;
  w.__curves = [];
  const NativeAudio = w.Audio;
  w.Audio = function (...args) {
    const el = new NativeAudio(...args);
    w.__els.push(el);
    return el;
  };
  w.Audio.prototype = NativeAudio.prototype;
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    w.__plays.push({
      src: decodeURIComponent(this.src),
      volume: this.volume,
      others: w.__els
        .filter((e) => e !== this && e.getAttribute("src"))
        .map((e) => ({ src: decodeURIComponent(e.src), remaining: e.duration - e.currentTime, paused: e.paused })),
    });
    return play.call(this);
  };
  const source = AudioContext.prototype.createMediaElementSource;
  AudioContext.prototype.createMediaElementSource = function (el) {
    w.__sources += 1;
    return source.call(this, el);
  };
  // The media keys' handlers, so a test can press them.
  w.__media = {};
  const ms = navigator.mediaSession;
  if (ms) {
    const setHandler = ms.setActionHandler.bind(ms);
    ms.setActionHandler = (action, handler) => {
      w.__media[action] = handler;
      return setHandler(action, handler);
    };
  }
  const curve = AudioParam.prototype.setValueCurveAtTime;
  AudioParam.prototype.setValueCurveAtTime = function (values, start, duration) {
    w.__curves.push({ values: Array.from(values), duration });
    return curve.call(this, values, start, duration);
  };
}

/**
 * Opens the main window with the instrumentation; `stored` presets `orvanta.player`,
 * and `init`, when given, runs in the page before its own scripts.
 */
export async function openMain(env, { stored, init } = {}) {
  const opened = await openPage(env.browser.context);
  await opened.page.addInitScript(instrument);
  if (init) await opened.page.addInitScript(init);
  if (stored !== undefined) {
    await opened.page.addInitScript((text) => {
      if (!sessionStorage.getItem("preset")) {
        localStorage.setItem("orvanta.player", text);
        sessionStorage.setItem("preset", "1");
      }
    }, JSON.stringify(stored));
  }
  await opened.page.goto(env.program.launchUrl);
  await opened.page.waitForSelector("footer");
  await addBridge(opened.page);
  return opened;
}

/** The player bar's reading: title, whether it plays, seek value and maximum. */
export async function bar(page) {
  return page.evaluate(() => {
    const footer = document.querySelector("footer");
    const seek = footer.querySelector('[role="slider"][aria-label="Seek"]');
    const title = footer.querySelector("div > .min-w-0 .truncate, .min-w-0 button.truncate");
    return {
      text: footer.textContent,
      playing: Boolean(footer.querySelector('button[aria-label="Pause"]')),
      position: seek ? Number(seek.getAttribute("aria-valuenow")) : null,
      duration: seek ? Number(seek.getAttribute("aria-valuemax")) : null,
      title: title ? title.textContent : null,
    };
  });
}

/** Waits until the page has no timeout of this delay pending. */
export function waitNoTimeout(page, ms) {
  return page.waitForFunction((d) => ![...window.__pending.values()].includes(d), ms, { timeout: STATE_WAIT_MS });
}

/** The number of play calls so far and whether any audio element is playing. */
export function audioState(page) {
  return page.evaluate(() => ({ plays: window.__plays.length, anyPlaying: window.__els.some((e) => !e.paused) }));
}

export async function savedPlayer(page) {
  return page.evaluate(() => JSON.parse(localStorage.getItem("orvanta.player") ?? "null"));
}

/** Song ids by title, from the library. */
export async function idsByTitle(page) {
  const songs = await page.evaluate(() => window.bridgeUnderTest.api.songs("title", false, 0, 100));
  const list = Array.isArray(songs) ? songs : songs.songs ?? songs.items;
  return Object.fromEntries(list.map((s) => [s.title, s.id]));
}

export async function playCount(page, id) {
  const [song] = await page.evaluate((i) => window.bridgeUnderTest.api.getSongs([i]), id);
  return song.playCount;
}

export { openPage };

/** Makes an mp3 whose tag reads fine but whose audio is junk. */
export async function makeBrokenTone(folder, file, tags) {
  const { readFile } = await import("node:fs/promises");
  const target = await makeTone(folder, file, { seconds: 2, ...tags });
  const bytes = await readFile(target);
  // ID3v2: a 10-byte header whose last four bytes hold the tag size, 7 bits each.
  const size = ((bytes[6] & 0x7f) << 21) | ((bytes[7] & 0x7f) << 14) | ((bytes[8] & 0x7f) << 7) | (bytes[9] & 0x7f);
  await writeFile(target, Buffer.concat([bytes.subarray(0, 10 + size), Buffer.alloc(16384, 0x5a)]));
}

/** The title shown in the player bar. */
export function barTitle(page) {
  return page.evaluate(() => document.querySelector("footer > div:first-child .text-sm")?.textContent ?? null);
}

/** Clicks the bar's seek slider at a fraction of its width. */
export async function seekTo(page, fraction) {
  const slider = page.locator('footer [role="slider"][aria-label="Seek"]');
  const box = await slider.boundingBox();
  await page.mouse.click(box.x + box.width * fraction, box.y + box.height / 2);
}
