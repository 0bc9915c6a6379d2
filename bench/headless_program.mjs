// What the page benchmarks share: `orvanta --headless` started on a data folder
// of the benchmark's own, the percentile of a list of timings, and a scroll
// timed frame by frame in the page.
import { spawn } from "node:child_process";
import path from "node:path";
import { freePort, repoRoot } from "../tests/e2e/support/program.mjs";

export const ORVANTA = process.env.ORVANTA_BIN || path.join(repoRoot, "build", "orvanta");
export const MAKE_LIBRARY = process.env.MAKE_LIBRARY_BIN || path.join(repoRoot, "build", "bench", "make_library_bench");

export function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

export const ms = (v) => `${v.toFixed(1)} ms`;

/** Starts the program headless; `ready` resolves with its launch address. */
export async function startHeadless({ dataHome, home }) {
  const port = await freePort();
  const child = spawn(ORVANTA, ["--headless", "--port", String(port)], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, XDG_CACHE_HOME: path.join(home, "cache"), HOME: home },
    stdio: ["ignore", "pipe", "pipe"],
  });
  child.stderr.resume();
  let out = "";
  const ready = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("no ready line")), 60000);
    child.stdout.on("data", (d) => {
      out += d;
      const m = /Orvanta is ready at (\S+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
  });
  return { child, ready };
}

/**
 * Runs in the page (pass it to page.evaluate): scrolls the area `selector`
 * names (or its nearest ancestor matching `closest`) by `step` pixels on each
 * of `frames` animation frames and resolves with the frame times.
 */
export const scrollFrames = ({ selector = "[data-scroll-area]", closest = null, fromTop = false, step, frames }) =>
  new Promise((resolve) => {
    let area = document.querySelector(selector);
    if (closest) area = area.closest(closest);
    if (fromTop) area.scrollTop = 0;
    const times = [];
    let last = performance.now();
    let n = 0;
    const tick = (now) => {
      if (n > 0) times.push(now - last);
      last = now;
      if (n++ >= frames) return resolve(times);
      area.scrollTop += step;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });

/**
 * Clicks `target` (a locator of `page`) and resolves with the time in the page
 * from the click event to the end of the first frame drawn with an element
 * matching `rows` in it: what a user waits, without the test driver's own work
 * of finding the target.
 */
export async function clickToRows(page, target, rows = '[data-song-list] [role="row"]') {
  await target.waitFor();
  await page.evaluate((selector) => {
    window.__clickToRows = new Promise((resolve) => {
      let clicked = 0;
      const check = () => {
        if (!clicked || !document.querySelector(selector)) return;
        observer.disconnect();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - clicked), 0));
      };
      const observer = new MutationObserver(check);
      observer.observe(document.body, { childList: true, subtree: true, attributes: true });
      document.addEventListener(
        "click",
        () => {
          clicked = performance.now();
          queueMicrotask(check);
        },
        { capture: true, once: true },
      );
    });
  }, rows);
  await target.click();
  return page.evaluate(() => window.__clickToRows);
}
