// Starts `orvanta --headless` on a free port with its own data and cache
// folders, and waits for its ready line.
import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

/**
 * How long a browser test waits for a state it expects before it gives up: a
 * safety net far above any real wait, so a loaded machine only makes a test
 * slower, never failed. A test waits on what it checks, never on this.
 */
export const STATE_WAIT_MS = 180_000;
const READY = /^Orvanta is ready at (http:\/\/127\.0\.0\.1:(\d+)\/launch\?key=([0-9a-f]+))$/m;

export function programPath() {
  return process.env.ORVANTA_BIN || path.join(repoRoot, "build", "orvanta");
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/**
 * The program's environment for a home folder: its data, cache and runtime folders
 * inside it, so that nothing it starts (the sound server's client makes a folder in
 * the runtime folder, or else in the temp folder) outlives the home folder.
 */
export function programEnv(home, extraEnv = {}) {
  const runtime = path.join(home, "runtime");
  mkdirSync(runtime, { recursive: true, mode: 0o700 });
  return {
    ...process.env,
    XDG_DATA_HOME: path.join(home, "data"),
    XDG_CACHE_HOME: path.join(home, "cache"),
    XDG_RUNTIME_DIR: runtime,
    HOME: home,
    ...extraEnv,
  };
}

/**
 * Returns { launchUrl, origin, key, stop }. `dialogAnswers` answers the
 * program's open and save dialogs in order; without it every dialog is cancelled.
 * `home` reuses a folder (kept at stop) so a test can prepare the data folder of
 * a second start; `env` adds variables.
 */
export async function startProgram({ timeoutMs = STATE_WAIT_MS, dialogAnswers, home: givenHome, env: extraEnv } = {}) {
  const home = givenHome ?? (await mkdtemp(path.join(tmpdir(), "orvanta-e2e-")));
  const port = await freePort();
  const env = programEnv(home, extraEnv);
  delete env.ORVANTA_DIALOG_ANSWERS;
  if (dialogAnswers !== undefined) env.ORVANTA_DIALOG_ANSWERS = JSON.stringify(dialogAnswers);
  const child = spawn(programPath(), ["--headless", "--port", String(port)], {
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stdout = "";
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));

  const ready = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ready line within ${timeoutMs} ms; stderr:\n${stderr}`)), timeoutMs);
    child.stdout.on("data", (d) => {
      stdout += d;
      const m = READY.exec(stdout);
      if (m) {
        clearTimeout(timer);
        resolve(m);
      }
    });
    exited.then(({ code, signal }) => {
      clearTimeout(timer);
      reject(new Error(`orvanta exited (${code ?? signal}) before it was ready; stderr:\n${stderr}`));
    });
  });

  return {
    launchUrl: ready[1],
    origin: `http://127.0.0.1:${ready[2]}`,
    key: ready[3],
    port: Number(ready[2]),
    // The program's cache folder; its artwork folder is served from set-up on.
    cacheDir: path.join(home, "cache", "com.brenmoor.orvanta"),
    dataDir: path.join(home, "data", "com.brenmoor.orvanta"),
    stderr: () => stderr,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        const timer = setTimeout(() => child.kill("SIGKILL"), 3000);
        await exited;
        clearTimeout(timer);
      }
      if (!givenHome) await rm(home, { recursive: true, force: true });
      return exited;
    },
  };
}
