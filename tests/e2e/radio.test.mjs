// Internet radio end to end: the Radio page searches a fake station directory,
// plays a fake station through the program's relay and shows its stream title.
// Both fakes listen on 127.0.0.1 only.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { openBrowser, openPage } from "./support/browser.mjs";
import { repoRoot, startProgram, STATE_WAIT_MS } from "./support/program.mjs";

const METAINT = 8192;

function listen(server) {
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server.address().port)));
}

// An endless MP3 stream with ICY metadata: the fixture tone over and over, paced.
async function startStation() {
  const tone = await readFile(path.join(repoRoot, "tests/fixtures/audio/tone.mp3"));
  const meta = Buffer.alloc(48);
  meta.write("StreamTitle='Tone Artist - Tone Song';");
  const block = Buffer.concat([Buffer.from([3]), meta]);
  const server = createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "audio/mpeg", "icy-metaint": String(METAINT) });
    let offset = 0;
    let sinceMeta = 0;
    const send = () => {
      const parts = [];
      for (let budget = 16384; budget > 0; ) {
        const take = Math.min(budget, METAINT - sinceMeta, tone.length - offset);
        parts.push(tone.subarray(offset, offset + take));
        offset = (offset + take) % tone.length;
        sinceMeta += take;
        budget -= take;
        if (sinceMeta === METAINT) {
          parts.push(block);
          sinceMeta = 0;
        }
      }
      res.write(Buffer.concat(parts));
    };
    send();
    const timer = setInterval(send, 250);
    req.on("close", () => clearInterval(timer));
  });
  const port = await listen(server);
  return { url: `http://127.0.0.1:${port}/live`, close: () => (server.closeAllConnections(), server.close()) };
}

function startDirectory(stations) {
  const server = createServer((req, res) => {
    const url = new URL(req.url, "http://x");
    const answer = url.pathname === "/json/stations/search" && url.searchParams.has("name") ? stations : [];
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end(JSON.stringify(answer));
  });
  return listen(server).then((port) => ({ url: `http://127.0.0.1:${port}`, close: () => server.close() }));
}

let station, directory, program, browser;

before(async () => {
  station = await startStation();
  directory = await startDirectory([
    {
      stationuuid: "e2e-1",
      name: "E2E FM",
      url_resolved: station.url,
      codec: "MP3",
      bitrate: 128,
      country: "India",
      tags: "test,tone",
      hls: 0,
    },
  ]);
  program = await startProgram({ env: { ORVANTA_STATION_DIRECTORY: directory.url } });
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
  await program?.stop();
  station?.close();
  directory?.close();
});

describe("radio", () => {
  it("finds a station, plays it through the relay with its stream title, and saves it", async () => {
    const { page, errors } = await openPage(browser.context);
    // No library folder: past the welcome screen straight to the app.
    await page.addInitScript(() => localStorage.setItem("orvan.welcomeSkipped", "1"));
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.goto(program.launchUrl);
    await page.getByRole("button", { name: "Radio", exact: true }).click();
    await page.getByText("E2E FM").waitFor({ timeout: STATE_WAIT_MS });
    await page.getByText("India · MP3 128 kbps · test, tone").waitFor();

    const relayed = [];
    page.on("request", (r) => {
      if (r.url().includes("/stream/")) relayed.push(r.url());
    });
    await page.getByRole("button", { name: "Play E2E FM" }).click();
    await page.waitForFunction(
      () => document.querySelector("footer")?.textContent?.includes("Tone Artist - Tone Song"),
      null,
      { timeout: STATE_WAIT_MS },
    );
    await page.getByText("♪ Tone Artist - Tone Song").waitFor();
    await page.getByRole("button", { name: "Pause E2E FM" }).waitFor({ timeout: STATE_WAIT_MS });
    assert.ok(relayed.length > 0, "the audio comes through the relay");
    for (const url of relayed) assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/stream\/radio-\d+\?t=[0-9a-f]{32}$/);

    await page.getByRole("button", { name: "Add to My Stations" }).click();
    await page.getByText("Added E2E FM to My Stations").waitFor();
    await page.getByRole("tab", { name: "My Stations (1)" }).click();
    await page.getByRole("button", { name: "Remove from My Stations" }).waitFor({ state: "attached" });

    await page.getByRole("button", { name: "Stop Radio" }).click();
    await page.getByText("Nothing playing").waitFor();
    assert.deepEqual(errors, []);
    await page.close();
  });
});
