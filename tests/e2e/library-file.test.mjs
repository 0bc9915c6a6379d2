// One program per data folder, and the library file left whole on the way out.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { freePort, programEnv, programPath, startProgram } from "./support/program.mjs";

const dataDir = (home) => path.join(home, "data", "com.brenmoor.orvanta");

// Runs a second headless program on the same home folder to its end.
async function secondStart(home) {
  const port = await freePort();
  const child = spawn(programPath(), ["--headless", "--port", String(port)], {
    env: programEnv(home),
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stdout = "";
  let stderr = "";
  child.stdout.on("data", (d) => (stdout += d));
  child.stderr.on("data", (d) => (stderr += d));
  const timer = setTimeout(() => child.kill("SIGKILL"), 15000);
  const code = await new Promise((resolve) => child.once("exit", (c, signal) => resolve(c ?? signal)));
  clearTimeout(timer);
  return { code, stdout, stderr };
}

describe("the data folder", () => {
  let home;
  before(async () => {
    home = await mkdtemp(path.join(tmpdir(), "orvanta-e2e-"));
  });
  after(async () => {
    await rm(home, { recursive: true, force: true });
  });

  it("a second start says the program runs and exits 1; the first serves on", async () => {
    const first = await startProgram({ home });
    try {
      const pid = (await readFile(path.join(dataDir(home), "instance.lock"), "utf8")).trim();
      const second = await secondStart(home);
      assert.equal(second.code, 1);
      assert.match(second.stderr, new RegExp(`^Orvanta is already running \\(process ${pid}\\)$`, "m"));
      assert.doesNotMatch(second.stdout, /ready at/);
      const res = await fetch(`${first.origin}/invoke/get_settings`, {
        method: "POST",
        headers: { Authorization: `Bearer ${first.key}` },
      });
      assert.equal(res.status, 200);
    } finally {
      await first.stop();
    }
  });

  it("SIGTERM leaves no write-ahead log, and the next start takes the folder", async () => {
    const first = await startProgram({ home });
    const res = await fetch(`${first.origin}/invoke/set_composer_fallback`, {
      method: "POST",
      headers: { Authorization: `Bearer ${first.key}` },
      body: JSON.stringify({ enabled: true }),
    });
    assert.equal(res.status, 200, await res.text());
    assert.ok(existsSync(path.join(dataDir(home), "library.db-wal")), "the log is there while it runs");
    assert.ok(existsSync(path.join(dataDir(home), "library.db")));
    const { code } = await first.stop();
    assert.equal(code, 0);
    assert.ok(!existsSync(path.join(dataDir(home), "library.db-wal")), "library.db-wal is gone");
    const again = await startProgram({ home });
    await again.stop();
  });
});
