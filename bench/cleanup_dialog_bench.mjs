// The clean-up dialog with a preview of 100,000 changes, one per song of the
// 100,000-song synthetic library, in headless Chromium: the time from the
// preview's answer to the first drawn rows, the rows in the DOM, and frame
// times while scrolling the list.
//   node bench/cleanup_dialog_bench.mjs   (ORVANTA_BIN, MAKE_LIBRARY_BIN choose the programs)
// The preview's answer is made here (the synthetic library's tags are tidy), so
// what is timed is the page alone.
import { execFileSync } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { repoRoot } from "../tests/e2e/support/program.mjs";
import { MAKE_LIBRARY, ms, percentile, scrollFrames, startHeadless } from "./headless_program.mjs";
import { browserEnv, CHROMIUM } from "../tests/e2e/support/browser.mjs";

const { chromium } = createRequire(path.join(repoRoot, "ui", "package.json"))("playwright-core");
const SONGS = 100000;

const home = await mkdtemp(path.join(tmpdir(), "orvanta-cleanupbench-"));
const dataHome = path.join(home, "data");
let child;
let browser;


async function startProgram() {
  const started = await startHeadless({ dataHome, home });
  child = started.child;
  return started.ready;
}

// In the page before its scripts: notes when the preview's answer has been read
// and when the first change row is in the DOM and painted.
function watchPreview() {
  const fetch0 = window.fetch;
  window.fetch = async (...args) => {
    const response = await fetch0(...args);
    if (String(args[0]).includes("/invoke/cleanup_preview")) {
      const text = response.text.bind(response);
      response.text = async () => {
        const value = await text();
        // What parsing the answer alone takes (the page parses it again right after).
        const t0 = performance.now();
        JSON.parse(value);
        window.__parse = performance.now() - t0;
        window.__answered = performance.now();
        return value;
      };
    }
    return response;
  };
  new MutationObserver(() => {
    if (window.__answered && !window.__firstRow && document.querySelector("[data-cleanup-row]")) {
      window.__firstRow = performance.now();
      requestAnimationFrame(() => setTimeout(() => (window.__painted = performance.now()), 0));
    }
  }).observe(document, { childList: true, subtree: true });
}

try {
  execFileSync(MAKE_LIBRARY, [dataHome], { stdio: ["ignore", "ignore", "inherit"] });
  const launchUrl = await startProgram();
  browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-gpu-vsync", "--disable-frame-rate-limit", "--no-first-run"],
    env: browserEnv(home),
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  const changes = Array.from({ length: SONGS }, (_, i) => ({
    songId: i + 1,
    path: `/music/Artist ${i % 997}/Album ${i % 10007}/${String(i).padStart(6, "0")} Song.mp3`,
    field: "title",
    old: `Song ${i} (320 kbps) [www.example.com]`,
    new: `Song ${i}`,
  }));
  const body = JSON.stringify(changes);
  await context.route("**/invoke/cleanup_preview", (route) => route.fulfill({ status: 200, contentType: "application/json", body }));
  const runs = [];
  for (let run = 0; run < 3; run++) {
    const page = await context.newPage();
    await page.addInitScript(watchPreview);
    await page.goto(launchUrl);
    await page.locator("aside").getByRole("button", { name: "Songs", exact: true }).click();
    const row = page.locator('[data-song-list] [role="row"]').first();
    await row.waitFor({ timeout: 30000 });
    await row.click({ button: "right" });
    await page.getByRole("menuitem", { name: "Clean Up Tags…" }).click();
    await page.waitForFunction(() => window.__painted, null, { timeout: 30000 });
    const t = await page.evaluate(() => ({ rows: window.__firstRow - window.__answered, painted: window.__painted - window.__answered, parse: window.__parse }));
    const inDom = await page.locator("[data-cleanup-row]").count();
    runs.push(t);
    console.log(`run ${run + 1}: first rows ${ms(t.rows)} after the answer (painted ${ms(t.painted)}; parsing the answer alone ${ms(t.parse)}); ${inDom} change rows in the DOM`);
    if (run === 2) {
      const frames = await page.evaluate(scrollFrames, { selector: "[data-cleanup-row]", closest: ".overflow-y-auto", step: 640, frames: 300 });
      console.log(`scrolling the preview: p50 ${ms(percentile(frames, 50))}, p95 ${ms(percentile(frames, 95))}, max ${ms(Math.max(...frames))}`);
      const start = Date.now();
      await page.locator("[data-cleanup-row] input").first().click();
      await page.getByRole("button", { name: `Apply ${(SONGS - 1).toLocaleString()} changes` }).waitFor();
      console.log(`unticking one of ${SONGS.toLocaleString()} changes: ${Date.now() - start} ms to the new button text`);
    }
    await page.close();
  }
  console.log(`100,000 changes: first rows painted p50 ${ms(percentile(runs.map((r) => r.painted), 50))} after the preview answers`);
} finally {
  await browser?.close();
  child?.kill("SIGTERM");
  await rm(home, { recursive: true, force: true });
}
