// The page against the 100,000-song synthetic library with 1,000,000 plays in
// headless Chromium: first rows of the Songs page, rows in the DOM, frame times
// while scrolling through 10,000 rows, the album grid with 10,000 albums (first
// cards, cards in the DOM, scrolling, and the work of one library refresh), the
// listening stats of each period, a 10,000-entry playlist, the folder browser's
// 3,000 folders, the search page, and the queue page and queue panel with a
// 10,000-song queue. Then, with a small library of generated tones that really
// play: the now-playing page's script per frame (a trace) and the Sound page's
// band drag (applied and drawn within a frame).
//   node bench/ui_bench.mjs      (ORVANTA_BIN, MAKE_LIBRARY_BIN choose the programs;
//   ORVANTA_BENCH_DATA=<folder> keeps the written library there and reuses it next time)
// Frames are measured with the frame-rate limit off, so each frame's time is
// the work it took rather than the display's refresh interval.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { repoRoot } from "../tests/e2e/support/program.mjs";
import { clickToRows, MAKE_LIBRARY, ms, percentile, scrollFrames, startHeadless } from "./headless_program.mjs";
import { browserEnv, CHROMIUM } from "../tests/e2e/support/browser.mjs";
import { idsByTitle, openMain, startWithLibrary } from "../tests/e2e/support/playback-library.mjs";
import { scriptSummary, tracePage } from "./page_trace.mjs";

const { chromium } = createRequire(path.join(repoRoot, "ui", "package.json"))("playwright-core");

const home = await mkdtemp(path.join(tmpdir(), "orvanta-uibench-"));
const keptData = process.env.ORVANTA_BENCH_DATA;
const dataHome = keptData || path.join(home, "data");
let child;
let browser;


async function startProgram() {
  const started = await startHeadless({ dataHome, home });
  child = started.child;
  return started.ready;
}

// Scrolls the main area by `step` px per frame for `frames` frames; returns each frame's time.
try {
  if (keptData && existsSync(path.join(keptData, "com.brenmoor.orvanta", "library.db"))) {
    console.log(`library: reusing ${keptData}`);
  } else {
    const t0 = Date.now();
    execFileSync(MAKE_LIBRARY, ["--user-data", dataHome], { stdio: ["ignore", "ignore", "inherit"] });
    console.log(`library: 100,000 songs, 1,000,000 plays and 201 playlists written in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  }
  const launchUrl = await startProgram();

  browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-gpu-vsync", "--disable-frame-rate-limit", "--no-first-run"],
    env: browserEnv(home),
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  const page = await context.newPage();
  await page.goto(launchUrl); // sets the key's cookie
  const origin = new URL(launchUrl).origin;

  // Songs page: from navigation to its first loaded rows.
  const songsRuns = [];
  for (let run = 0; run < 3; run++) {
    const start = Date.now();
    await page.goto(`${origin}/index.html`);
    await page.locator("aside").getByRole("button", { name: "Songs", exact: true }).click();
    await page.locator('[data-song-list] [role="row"]').first().waitFor({ timeout: 30000 });
    songsRuns.push(Date.now() - start);
  }
  // Of that, the part after the click on "Songs", as the page sees it.
  const afterClick = [];
  for (let run = 0; run < 3; run++) {
    await page.locator("aside").getByRole("button", { name: "Albums", exact: true }).click();
    await page.locator("[data-album-card]").first().waitFor({ timeout: 30000 });
    afterClick.push(await clickToRows(page, page.locator("aside").getByRole("button", { name: "Songs", exact: true })));
  }
  const rowsInDom = await page.locator("[data-song-list] > div").count();
  console.log(`songs page: first rows ${songsRuns.map((v) => `${v} ms`).join(", ")} from navigation; drawn ${afterClick.map((v) => ms(v)).join(", ")} after the click`);
  console.log(`songs page: ${rowsInDom} rows in the DOM at 1280 x 820`);

  // Scroll through 10,000 rows (440,000 px) in 400 frames of 1,100 px.
  const songFrames = await page.evaluate(scrollFrames, { step: 1100, frames: 400 });
  const rowsAfter = await page.locator("[data-song-list] > div").count();
  console.log(
    `songs scroll: ${songFrames.length} frames, p50 ${ms(percentile(songFrames, 50))}, p95 ${ms(percentile(songFrames, 95))}, max ${ms(Math.max(...songFrames))}; ${rowsAfter} rows in the DOM after`,
  );
  // And slowly, 44 px per frame (new rows each frame, pages fetched as they come).
  const slowFrames = await page.evaluate(scrollFrames, { step: 44, frames: 300 });
  console.log(`songs slow scroll: p50 ${ms(percentile(slowFrames, 50))}, p95 ${ms(percentile(slowFrames, 95))}`);

  // Album grid with 10,000 albums.
  const gridStart = Date.now();
  await page.goto(`${origin}/index.html`);
  await page.locator("[data-album-card]").first().waitFor({ timeout: 30000 });
  const gridFirst = Date.now() - gridStart;
  const albumCount = await page.locator("header").first().textContent();
  const cards = await page.locator("[data-album-card]").count();
  console.log(`album grid: first cards ${gridFirst} ms from navigation (${albumCount.replace(/^.*Albums/, "").trim()}); ${cards} cards in the DOM`);
  const gridFrames = await page.evaluate(scrollFrames, { step: 600, frames: 300 });
  console.log(`album grid scroll: p50 ${ms(percentile(gridFrames, 50))}, p95 ${ms(percentile(gridFrames, 95))}, max ${ms(Math.max(...gridFrames))}`);

  // One library refresh (as during a scan): the page refetches 10,000 albums and
  // redraws only what changed. Measured as the main thread's long tasks.
  const refresh = await page.evaluate(async () => {
    const tasks = [];
    const observer = new PerformanceObserver((list) => tasks.push(...list.getEntries().map((e) => e.duration)));
    observer.observe({ type: "longtask" });
    const start = performance.now();
    await fetch("/invoke/plugin%3Aevent%7Cemit", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ event: "library-changed", payload: null }),
    });
    await new Promise((r) => setTimeout(r, 3000));
    observer.disconnect();
    return { tasks, total: performance.now() - start };
  });
  const longest = refresh.tasks.length ? Math.max(...refresh.tasks) : 0;
  console.log(`album grid refresh: ${refresh.tasks.length} long tasks, longest ${ms(longest)}`);

  const sidebar = page.locator("aside");
  // Leaves the current page for the albums, so the next click is a fresh navigation.
  const leave = async () => {
    await sidebar.getByRole("button", { name: "Albums", exact: true }).click();
    await page.locator("[data-album-card]").first().waitFor();
  };

  // Listening stats, each period: from the click on the sidebar entry to the
  // whole page drawn with that period's answer (tiles, chart and heat map).
  for (const [period, bucket] of [["month", "day"], ["year", "month"], ["all", "month"]]) {
    const runs = [];
    for (let run = 0; run < 3; run++) {
      await page.evaluate((p) => localStorage.setItem("orvan.statsPeriod", p), period);
      await page.goto(`${origin}/index.html`);
      await page.locator("[data-album-card]").first().waitFor({ timeout: 30000 });
      // The start-up reads (albums, folders, playlists) finish first: the figure is the stats page's own.
      await page.waitForLoadState("networkidle");
      const start = Date.now();
      await sidebar.getByRole("button", { name: "Listening Stats", exact: true }).click();
      await page.locator(`[data-stats-body] svg[aria-label="Plays per ${bucket}"] rect`).first().waitFor({ timeout: 30000 });
      await page.locator("[data-stats-body] [data-heatmap]").waitFor();
      runs.push(Date.now() - start);
    }
    console.log(`stats page (${period}): first full render ${runs.map((v) => `${v} ms`).join(", ")} from the click`);
  }

  // The 10,000-entry playlist: first rows, then scrolling through it.
  const listRuns = [];
  for (let run = 0; run < 3; run++) {
    await leave();
    listRuns.push(await clickToRows(page, page.locator("[data-drop-playlist]", { hasText: /^Long list/ })));
  }
  const listFrames = await page.evaluate(scrollFrames, { step: 1100, frames: 400 });
  console.log(
    `10,000-entry playlist: first rows drawn ${listRuns.map((v) => ms(v)).join(", ")} after the click (the first open reads it anew); scroll p50 ${ms(percentile(listFrames, 50))}, p95 ${ms(percentile(listFrames, 95))}, max ${ms(Math.max(...listFrames))}`,
  );

  // Folder browser root: the library folder's 3,001 sub-folders as cards.
  const folderRuns = [];
  for (let run = 0; run < 3; run++) {
    await leave();
    const start = Date.now();
    await sidebar.getByRole("button", { name: "Folders", exact: true }).click();
    await page.locator("[data-folder-card]").first().waitFor({ timeout: 30000 });
    folderRuns.push(Date.now() - start);
  }
  const folderCards = await page.locator("[data-folder-card]").count();
  const folderFrames = await page.evaluate(scrollFrames, { step: 600, frames: 200 });
  console.log(
    `folder browser root: first cards ${folderRuns.map((v) => `${v} ms`).join(", ")} from the click; ${folderCards} cards in the DOM; scroll p95 ${ms(percentile(folderFrames, 95))}`,
  );

  // Search: from the moment the typed text settles (the box waits 140 ms after
  // the last key) to the results drawn for it.
  const SETTLE_MS = 140;
  const searchRuns = [];
  for (const query of ["love", "Album 7", "zyzzyva", "Artist 12", "rock"]) {
    const box = page.getByRole("searchbox", { name: "Search your music" });
    await box.fill("");
    await page.waitForTimeout(300);
    const drawn = await page.evaluate(
      ({ query, settle }) =>
        new Promise((resolve) => {
          const box = document.querySelector('input[type="search"]');
          const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
          setter.call(box, query);
          const typed = performance.now();
          box.dispatchEvent(new Event("input", { bubbles: true }));
          const check = () => {
            const results = document.querySelector("[data-search-results]");
            if (results && results.textContent.length > 0) resolve(performance.now() - typed - settle);
            else requestAnimationFrame(check);
          };
          requestAnimationFrame(check);
        }),
      { query, settle: SETTLE_MS },
    );
    searchRuns.push(drawn);
  }
  console.log(`search: results drawn ${searchRuns.map((v) => `${v.toFixed(0)} ms`).join(", ")} after the input settles`);

  // Queue page with a 10,000-song queue; the Songs page above is its baseline
  // (the same rows, the same list). The songs' files do not exist: the player
  // gives up after five failed songs, so the queue is left to settle first.
  const queueIds = await page.evaluate(async () => {
    const r = await fetch("/invoke/list_song_ids", { method: "POST", body: JSON.stringify({ sort: "title", desc: false }) });
    return (await r.json()).slice(0, 10000);
  });
  await page.evaluate((queue) => {
    localStorage.setItem("orvanta.player", JSON.stringify({ queue, original: null, index: 9990, position: 0 }));
  }, queueIds);
  await page.goto(`${origin}/index.html`);
  await page.waitForTimeout(6000);
  const queueRuns = [];
  for (let run = 0; run < 3; run++) {
    const start = Date.now();
    await page.goto(`${origin}/index.html`);
    await page.locator("footer").getByRole("button", { name: "Queue", exact: true }).click();
    await page.locator('[data-song-list] [role="row"]').first().waitFor({ timeout: 30000 });
    queueRuns.push(Date.now() - start);
  }
  // From the click on Queue, as the page sees it.
  const queueClicks = [];
  for (let run = 0; run < 3; run++) {
    await page.locator("aside").getByRole("button", { name: "Albums", exact: true }).click();
    await page.locator("[data-album-card]").first().waitFor({ timeout: 30000 });
    queueClicks.push(await clickToRows(page, page.locator("footer").getByRole("button", { name: "Queue", exact: true })));
  }
  const queueRows = await page.locator("[data-song-list] > div").count();
  console.log(
    `queue page (10,000 songs): first rows ${queueRuns.map((v) => `${v} ms`).join(", ")} from navigation (songs page: ${songsRuns.map((v) => `${v} ms`).join(", ")}); drawn ${queueClicks.map((v) => ms(v)).join(", ")} after the click; ${queueRows} rows in the DOM (songs page: ${rowsInDom})`,
  );
  await page.evaluate(() => (document.querySelector("[data-scroll-area]").scrollTop = 0));
  const queueFrames = await page.evaluate(scrollFrames, { step: 1100, frames: 400 });
  const queueAsked = await page.evaluate(() => performance.getEntriesByType("resource").filter((e) => e.name.includes("/invoke/get_songs")).length);
  console.log(
    `queue page scroll: p50 ${ms(percentile(queueFrames, 50))}, p95 ${ms(percentile(queueFrames, 95))}, max ${ms(Math.max(...queueFrames))} (songs page: p50 ${ms(percentile(songFrames, 50))}, p95 ${ms(percentile(songFrames, 95))}); ${queueAsked} song requests`,
  );
  // The queue panel beside the cassette, over the same queue.
  await page.evaluate(() => localStorage.setItem("orvan.nowPlayingPanel", "queue"));
  await page.locator("footer").getByRole("button", { name: "Cassette view", exact: true }).click();
  await page.locator("[data-queue-row]").first().waitFor({ timeout: 30000 });
  const panelRows = await page.locator("[data-queue-row]").count();
  const panelFrames = await page.evaluate(scrollFrames, { selector: "[data-queue-scroll]", fromTop: true, step: 1300, frames: 400 });
  console.log(`queue panel: ${panelRows} rows in the DOM; scroll p50 ${ms(percentile(panelFrames, 50))}, p95 ${ms(percentile(panelFrames, 95))}`);
} finally {
  await browser?.close();
  child?.kill("SIGTERM");
  await rm(home, { recursive: true, force: true });
}

// With generated tones that really play: the now-playing page while playing
// (baseline: the albums page while the same song plays), and a band of the
// Sound page dragged (baseline: the bass slider, a kit slider, on the same page).
const tones = await startWithLibrary([
  { file: "long.ogg", seconds: 90, title: "Long Tone", album: "Bench" },
  { file: "short.ogg", seconds: 5, title: "Short Tone", album: "Bench" },
]);
try {
  const { context } = tones.browser;
  const probe = await openMain(tones);
  const ids = await idsByTitle(probe.page);
  await probe.page.close();
  const { page } = await openMain(tones, { stored: { queue: [ids["Long Tone"]], original: null, index: 0, position: 0 } });
  await page.setViewportSize({ width: 1280, height: 820 });
  await page.evaluate(() => localStorage.setItem("orvan.nowPlayingPanel", "queue"));
  await page.locator("footer").getByRole("button", { name: "Play", exact: true }).click();
  await page.locator("footer").getByRole("button", { name: "Pause", exact: true }).waitFor({ timeout: 20000 });

  await page.locator("footer").getByRole("button", { name: "Cassette view", exact: true }).click();
  await page.locator("canvas").waitFor();
  await page.waitForTimeout(1500);
  const nowPlaying = scriptSummary(await tracePage(context, page, 4000), 4000);
  await page.locator("aside").getByRole("button", { name: "Albums", exact: true }).click();
  await page.waitForTimeout(1500);
  const albums = scriptSummary(await tracePage(context, page, 4000), 4000);
  const line = (s) =>
    `${ms(s.perFrame60)} script per 60 Hz frame, ${s.animationFrames} animation frames of ${ms(s.perAnimationFrame)} on average (max ${ms(s.maxAnimationFrame)}), ${s.longTasks} long tasks`;
  console.log(`now playing (playing, queue panel): ${line(nowPlaying)}`);
  console.log(`albums page (playing, baseline): ${line(albums)}`);

  // A drag over a band: for each pointer move, whether the band's picture and
  // its filter gain had changed when the next frame began.
  await page.locator("footer").getByRole("button", { name: "Sound", exact: true }).click();
  await page.getByRole("slider", { name: "1k Hz" }).waitFor();
  await page.evaluate(() => {
    window.__writes = [];
    const target = AudioParam.prototype.setTargetAtTime;
    AudioParam.prototype.setTargetAtTime = function (v, t, c) {
      window.__writes.push({ v, at: performance.now() });
      return target.call(this, v, t, c);
    };
  });
  const drag = async (name, shownOf, paramOf, vertical) => {
    const slider = page.getByRole("slider", { name, exact: true });
    await slider.scrollIntoViewIfNeeded();
    const box = await slider.boundingBox();
    await page.evaluate(
      ({ name, shownOf, paramOf, vertical }) => {
        const el = document.querySelector(`[role="slider"][aria-label="${name}"]`);
        const shown = new Function("v", `return ${shownOf}`);
        const param = new Function("v", `return ${paramOf}`);
        window.__moves = [];
        window.__onMove = (e) => {
          const r = el.getBoundingClientRect();
          const value = vertical
            ? Math.round((Math.min(1, Math.max(0, 1 - (e.clientY - r.top) / r.height)) * 24 - 12) * 2) / 2
            : (Math.min(Math.max(e.clientX - r.left, 0), r.width) / r.width) * 100;
          const rec = { at: performance.now(), value };
          window.__moves.push(rec);
          requestAnimationFrame(() => {
            rec.frame = performance.now();
            rec.drawn = Number(el.getAttribute("aria-valuenow")) === shown(value);
            rec.applied = window.__writes.some((w) => w.at >= rec.at && w.at <= rec.frame && Math.abs(w.v - param(value)) < 1e-3);
          });
        };
        window.addEventListener("pointermove", window.__onMove, true);
      },
      { name, shownOf, paramOf, vertical },
    );
    const cx = box.x + box.width / 2;
    const cy = box.y + box.height / 2;
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    for (let k = 1; k <= 60; k++) {
      const f = Math.sin(k / 5);
      await page.mouse.move(vertical ? cx : cx + (f * box.width) / 2.2, vertical ? cy + (f * box.height) / 2.2 : cy);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    }
    await page.mouse.up();
    return page.evaluate(() => {
      window.removeEventListener("pointermove", window.__onMove, true);
      // The first moves insert the audio graph; of those after, the moves that change the value count.
      const all = window.__moves;
      const moves = all.filter((m, i) => i >= 2 && m.frame !== undefined && m.value !== all[i - 1].value);
      return {
        moves: moves.length,
        drawn: moves.filter((m) => m.drawn).length,
        applied: moves.filter((m) => m.applied).length,
        both: moves.filter((m) => m.drawn && m.applied).length,
      };
    });
  };
  const band = await drag("1k Hz", "v", "v", true);
  const bass = await drag("Bass boost", "Math.round(v)", "Math.round(v) / 100 * 12", false);
  const text = (r) => `${r.both} of ${r.moves} moves drawn and applied before the next frame (drawn ${r.drawn}, applied ${r.applied})`;
  console.log(`sound page, equalizer band drag: ${text(band)}`);
  console.log(`sound page, bass slider drag (baseline): ${text(bass)}`);
} finally {
  await tones.stop();
}
