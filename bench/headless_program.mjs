// What the page benchmarks share: `orvanta --headless` started on a data folder
// of the benchmark's own, the percentile of a list of timings, and a scroll
// timed frame by frame in the page.
import { spawn } from "node:child_process";
import net from "node:net";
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
 * One command asked on a plain socket of its own, from the launch address
 * `url` and its key: resolves with the times (performance.now()) the ask was
 * sent, its first byte arrived and the whole answer had arrived, and the
 * answer's bytes. Node's fetch takes tens of milliseconds of its own to take in
 * megabytes on a fresh process, which is no part of the program's answer (the
 * page's web view reads it natively).
 */
export const askOnSocket = (url, key, name, args) =>
  new Promise((resolve, reject) => {
    const u = new URL(url);
    const body = JSON.stringify(args);
    let sent = 0;
    const socket = net.connect({ host: u.hostname, port: Number(u.port) }, () => {
      socket.setNoDelay(true);
      sent = performance.now();
      socket.write(
        `POST /invoke/${name} HTTP/1.1\r\nHost: ${u.host}\r\nAuthorization: Bearer ${key}\r\n` +
          `Content-Type: application/json\r\nContent-Length: ${Buffer.byteLength(body)}\r\nConnection: close\r\n\r\n${body}`,
      );
    });
    const chunks = [];
    let got = 0, end = -1, whole = -1, first = -1;
    socket.on("data", (d) => {
      if (first < 0) first = performance.now();
      chunks.push(d);
      got += d.length;
      if (end < 0) {
        const head = Buffer.concat(chunks);
        end = head.indexOf("\r\n\r\n");
        if (end < 0) return;
        const fields = head.subarray(0, end).toString();
        if (!/^HTTP\/1\.1 200/.test(fields)) return reject(new Error(`${name}: ${fields.split("\r\n")[0]}`));
        whole = end + 4 + Number(/content-length:\s*(\d+)/i.exec(fields)[1]);
      }
      if (got < whole) return;
      const at = performance.now();
      socket.destroy();
      resolve({ sent, first, at, bytes: Buffer.concat(chunks).subarray(end + 4, whole) });
    });
    socket.on("error", reject);
  });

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
