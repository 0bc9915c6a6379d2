// Debian's chromium driven by playwright-core (which never downloads a browser).
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { repoRoot, STATE_WAIT_MS } from "./program.mjs";

const uiRequire = createRequire(path.join(repoRoot, "ui", "package.json"));
const { chromium } = uiRequire("playwright-core");

export const CHROMIUM = process.env.CHROMIUM_BIN || "/usr/bin/chromium";

const ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--autoplay-policy=no-user-gesture-required",
];

/**
 * The environment of a browser whose own folders stay inside `folder`: its home,
 * configuration folder (where Chromium keeps "Crash Reports" whatever the
 * profile folder) and cache, never the user's.
 */
export function browserEnv(folder) {
  return {
    ...process.env,
    HOME: path.join(folder, "home"),
    XDG_CONFIG_HOME: path.join(folder, "config"),
    XDG_CACHE_HOME: path.join(folder, "cache"),
  };
}

/**
 * A browser context with a new, empty profile folder: { context, close }. Its
 * runtime folder (where the sound server's client makes its own), home,
 * configuration and cache folders are in the same temporary folder, removed at
 * close.
 */
export async function openBrowser() {
  const folder = await mkdtemp(path.join(tmpdir(), "orvanta-chromium-"));
  const runtime = path.join(folder, "runtime");
  await mkdir(runtime, { mode: 0o700 });
  const context = await chromium.launchPersistentContext(path.join(folder, "profile"), {
    executablePath: CHROMIUM,
    headless: true,
    args: ARGS,
    env: { ...browserEnv(folder), XDG_RUNTIME_DIR: runtime },
  });
  // Waits for what a test expects are bounded by the safety net only.
  context.setDefaultTimeout(STATE_WAIT_MS);
  return {
    context,
    async close() {
      await context.close().catch(() => {});
      await rm(folder, { recursive: true, force: true });
    },
  };
}

/** Opens a page and records the path of every request it makes. */
export async function openPage(context) {
  const page = await context.newPage();
  const requested = [];
  page.on("request", (r) => requested.push(new URL(r.url()).pathname));
  const errors = [];
  page.on("pageerror", (e) => errors.push(e));
  return { page, requested, errors };
}
