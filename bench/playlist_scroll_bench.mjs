// The 10,000-entry playlist's scroll as ui_bench measures it (open it, scroll
// from the frame after its first rows are drawn), in a Chromium driven over
// its DevTools socket with the network log off. Playwright always turns that
// log on, and it then decodes and keeps the whole 5 MB answer in one task of
// the page's thread, which no web view of a user does: this run leaves it out,
// so its frames are the page's own work.
//   node --experimental-websocket bench/playlist_scroll_bench.mjs [--rounds N]
//   (Node 22 needs no flag; ORVANTA_BIN, MAKE_LIBRARY_BIN choose the programs;
//   ORVANTA_BENCH_DATA keeps the written library in that folder and reuses it)
import { execFileSync, spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";
import { browserEnv, CHROMIUM } from "../tests/e2e/support/browser.mjs";
import { MAKE_LIBRARY, ms, percentile, scrollFrames, startHeadless } from "./headless_program.mjs";

const { values } = parseArgs({ options: { rounds: { type: "string", default: "4" } } });
const rounds = Number(values.rounds);
const home = await mkdtemp(path.join(tmpdir(), "orvanta-scrollbench-"));
const keptData = process.env.ORVANTA_BENCH_DATA;
const dataHome = keptData || path.join(home, "data");
const pause = (t) => new Promise((r) => setTimeout(r, t));

// One page of a Chromium started with a DevTools socket: sends commands, evaluates expressions.
async function openDevTools(url) {
  const profile = path.join(home, "chromium");
  const chromium = spawn(
    CHROMIUM,
    ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-gpu-vsync", "--disable-frame-rate-limit"]
      .concat(["--no-first-run", "--window-size=1280,820", "--remote-debugging-port=0", `--user-data-dir=${profile}`])
      .concat(["about:blank"]),
    { stdio: "ignore", env: browserEnv(home) },
  );
  let port;
  for (let i = 0; i < 600 && !port; i++) {
    port = await readFile(path.join(profile, "DevToolsActivePort"), "utf8").then((t) => t.split("\n")[0], () => null);
    if (!port) await pause(100);
  }
  if (!port) throw new Error("Chromium opened no DevTools socket");
  const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  const socket = new WebSocket(targets.find((t) => t.type === "page").webSocketDebuggerUrl);
  await new Promise((resolve, reject) => {
    socket.addEventListener("open", resolve);
    socket.addEventListener("error", reject);
  });
  let last = 0;
  const waiting = new Map();
  socket.addEventListener("message", (m) => {
    const d = JSON.parse(m.data);
    if (d.id && waiting.has(d.id)) waiting.get(d.id)(d);
  });
  const send = (method, params = {}) =>
    new Promise((resolve) => {
      waiting.set(++last, resolve);
      socket.send(JSON.stringify({ id: last, method, params }));
    });
  const evaluate = async (expression) => {
    const d = await send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (d.result?.exceptionDetails) throw new Error(d.result.exceptionDetails.exception?.description ?? expression);
    return d.result?.result?.value;
  };
  await send("Emulation.setDeviceMetricsOverride", { width: 1280, height: 820, deviceScaleFactor: 1, mobile: false });
  await send("Page.navigate", { url });
  const close = () => {
    socket.close();
    chromium.kill("SIGTERM");
  };
  return { evaluate, close };
}

let program;
let page;
try {
  if (!(keptData && existsSync(path.join(keptData, "com.brenmoor.orvanta", "library.db")))) {
    execFileSync(MAKE_LIBRARY, ["--user-data", dataHome], { stdio: ["ignore", "ignore", "inherit"] });
  }
  const started = await startHeadless({ dataHome, home });
  program = started.child;
  page = await openDevTools(await started.ready);
  const waitFor = async (selector) => {
    for (let i = 0; i < 1200; i++) {
      if (await page.evaluate(`Boolean(document.querySelector(${JSON.stringify(selector)}))`)) return;
      await pause(100);
    }
    throw new Error(`the page never showed ${selector}`);
  };
  const click = (selector, text) =>
    page.evaluate(
      `[...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => e.textContent.trim().startsWith(${JSON.stringify(text)})).click()`,
    );
  const rows = '[data-song-list] [role="row"]';
  const toAlbums = async () => {
    await click("aside button", "Albums");
    await waitFor("[data-album-card]");
  };
  await waitFor("[data-drop-playlist]");
  // The list is opened twice first, as ui_bench's first-rows runs do, so the third open is the same as its.
  for (let i = 0; i < 2; i++) {
    await toAlbums();
    await click("[data-drop-playlist]", "Long list");
    await waitFor(rows);
  }
  const maxima = [];
  for (let round = 0; round < rounds; round++) {
    await toAlbums();
    const frames = await page.evaluate(`new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        if (!document.querySelector(${JSON.stringify(rows)})) return;
        observer.disconnect();
        requestAnimationFrame(() => setTimeout(() => (${scrollFrames})({ step: 1100, frames: 400 }).then(resolve), 0));
      });
      observer.observe(document.body, { childList: true, subtree: true, attributes: true });
      [...document.querySelectorAll("[data-drop-playlist]")].find((e) => e.textContent.trim().startsWith("Long list")).click();
    })`);
    maxima.push(Math.max(...frames));
    console.log(`round ${round + 1}: scroll p50 ${ms(percentile(frames, 50))}, p95 ${ms(percentile(frames, 95))}, max ${ms(Math.max(...frames))}`);
  }
  console.log(`10,000-entry playlist without the network log: scroll max ${maxima.map(ms).join(", ")}`);
} finally {
  page?.close();
  program?.kill("SIGTERM");
  await pause(500);
  await rm(home, { recursive: true, force: true });
}
