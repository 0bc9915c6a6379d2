// The Sound page's receiver card against `orvanta --headless`, with a fake
// receiver on 127.0.0.1 saved into the settings table before the start (the page
// itself rightly refuses loopback addresses) and a fake SSDP responder on
// 127.0.0.1 as the search target.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createSocket } from "node:dgram";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { openBrowser, openPage } from "./support/browser.mjs";
import { startProgram, STATE_WAIT_MS } from "./support/program.mjs";

let home;
let receiver;
let ssdp;
let program;
let browser;
let page;
const requests = [];
const searches = [];
let current = "direct";

function fields() {
  return [
    [
      {
        target: "soundField",
        currentValue: current,
        candidate: [
          { value: "dolbySurround", title: "Dolby Surround", isAvailable: true },
          { value: "neuralX", title: "Neural:X", isAvailable: true },
          { value: "direct", title: "Direct", isAvailable: true },
          { value: "2chStereo", title: "2ch Stereo", isAvailable: true },
        ],
      },
    ],
  ];
}

function startReceiver() {
  const server = createServer((req, res) => {
    let body = "";
    req.on("data", (d) => (body += d));
    req.on("end", () => {
      requests.push({ url: req.url, body, contentType: req.headers["content-type"] });
      const call = JSON.parse(body);
      let answer = { id: 1, error: [12, "not here"] };
      if (call.method === "getPowerStatus") answer = { id: 1, result: [{ status: "active" }] };
      if (call.method === "getSoundSettings") answer = { id: 1, result: fields() };
      if (call.method === "setSoundSettings") {
        current = call.params[0].settings[0].value;
        answer = { id: 1, result: [] };
      }
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify(answer));
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Answers every search with a location on loopback, which discovery must never fetch.
function startSsdp(receiverPort) {
  const socket = createSocket("udp4");
  socket.on("message", (msg, from) => {
    searches.push(msg.toString());
    const answer = `HTTP/1.1 200 OK\r\nLOCATION: http://127.0.0.1:${receiverPort}/dd.xml\r\nST: urn:schemas-sony-com:service:ScalarWebAPI:1\r\n\r\n`;
    socket.send(answer, from.port, from.address);
  });
  return new Promise((resolve) => socket.bind(0, "127.0.0.1", () => resolve(socket)));
}

const sql = (text) => `'${text.replaceAll("'", "''")}'`;

before(async () => {
  home = await mkdtemp(path.join(tmpdir(), "orvanta-receiver-"));
  const music = path.join(home, "music");
  await mkdir(music);
  receiver = await startReceiver();
  ssdp = await startSsdp(receiver.address().port);
  const saved = JSON.stringify({ name: "Living Room", model: "STR-DN1080", baseUrl: `http://127.0.0.1:${receiver.address().port}/sony` });

  // A first start makes the database; the receiver and a library folder are written before the second.
  const first = await startProgram({ home });
  await first.stop();
  execFileSync("sqlite3", [
    path.join(first.dataDir, "library.db"),
    `INSERT OR REPLACE INTO settings (key, value) VALUES ('receiver', ${sql(saved)}), ('library_folders', ${sql(JSON.stringify([music]))}), ('music_folder', ${sql(music)});`,
  ]);

  [program, browser] = await Promise.all([
    startProgram({ home, env: { ORVANTA_SSDP_TARGET: `127.0.0.1:${ssdp.address().port}` } }),
    openBrowser(),
  ]);
  ({ page } = await openPage(browser.context));
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto(program.launchUrl);
});
after(async () => {
  await browser?.close();
  await program?.stop();
  receiver?.close();
  ssdp?.close();
  if (home) await rm(home, { recursive: true, force: true });
});

const card = () => page.getByRole("region", { name: "Receiver" });

describe("receiver panel", () => {
  it("shows the saved receiver on the Sound page with its power and sound mode", async () => {
    await page.getByRole("button", { name: "Sound", exact: true }).click();
    await card().getByText("Living Room").waitFor({ timeout: STATE_WAIT_MS });
    await card().getByText("STR-DN1080 · 127.0.0.1 · On").waitFor();
    await card().getByText(/^Sound mode: Direct · Orvanta sends stereo/).waitFor();
    assert.equal(await card().getByRole("button", { name: "Direct", exact: true }).getAttribute("aria-pressed"), "true");
    const power = requests.find((r) => r.url === "/sony/system");
    assert.equal(power.body, '{"id":1,"method":"getPowerStatus","params":[],"version":"1.1"}');
    assert.equal(power.contentType, "application/json; charset=utf-8");
  });

  it("a pill sets that sound field on the receiver", async () => {
    await card().getByRole("button", { name: "Neural:X", exact: true }).click();
    await page.waitForFunction(() =>
      [...document.querySelectorAll('section[aria-label="Receiver"] button[aria-pressed="true"]')].some((b) => b.textContent === "Neural:X"),
    );
    assert.ok(
      requests.some(
        (r) =>
          r.body === '{"id":1,"method":"setSoundSettings","params":[{"settings":[{"target":"soundField","value":"neuralX"}]}],"version":"1.1"}',
      ),
    );
    await card().getByText("Sound mode: Neural:X · Your receiver is doing the surround (Neural:X); Orvanta sends it stereo.").waitFor();
  });

  it("Forget brings back the connect panel; a loopback address is refused without a request", async () => {
    await card().getByRole("button", { name: "Forget" }).click();
    await card().getByRole("button", { name: "Find Receiver" }).waitFor();
    const before = requests.length;
    await card().getByRole("button", { name: "Enter Address…" }).click();
    await card().getByLabel("Receiver address").fill(` 127.0.0.1:${receiver.address().port} `);
    await card().getByRole("button", { name: "Connect" }).click();
    await page.locator("[data-toast]", { hasText: "That isn't a valid receiver address" }).waitFor();
    await card().getByLabel("Receiver address").fill(`http://127.0.0.1:${receiver.address().port}/sony`);
    await card().getByRole("button", { name: "Connect" }).click();
    await page.locator("[data-toast]", { hasText: "Use the receiver's address on your home network, like 192.168.1.20" }).waitFor();
    assert.equal(requests.length, before);
  });

  it("Find Receiver searches the test target and fetches no loopback location", async () => {
    const before = requests.length;
    await card().getByRole("button", { name: "Find Receiver" }).click();
    await card().getByText("No Sony receiver found.").waitFor({ timeout: STATE_WAIT_MS });
    assert.ok(searches.length >= 1);
    assert.ok(searches[0].startsWith("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n"));
    assert.equal(requests.length, before);
  });
});
