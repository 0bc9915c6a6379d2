// The smallest window, 960 x 620: what a user works with stays in sight. Error
// toasts leave the form being filled in clear, the Edit Info dialog fits with
// its buttons showing, and the answers to a station search and a receiver
// search are scrolled into view.
import assert from "node:assert/strict";
import { createSocket } from "node:dgram";
import { mkdtemp, rm } from "node:fs/promises";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, beforeEach, describe, it } from "node:test";
import { openWithLibrary } from "./support/bridge-bundle.mjs";
import { openBrowser, openPage } from "./support/browser.mjs";
import { assertInSight } from "./support/layout.mjs";
import { makeTone } from "./support/playback-library.mjs";
import { startProgram, STATE_WAIT_MS } from "./support/program.mjs";

let music;
let directory;
let ssdp;
let program;
let browser;
let page;
let errors;

// A station directory that finds nothing.
function startDirectory() {
  const server = createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end("[]");
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// A search target where no receiver answers.
function startSilentSsdp() {
  const socket = createSocket("udp4");
  return new Promise((resolve) => socket.bind(0, "127.0.0.1", () => resolve(socket)));
}

before(async () => {
  music = await mkdtemp(path.join(tmpdir(), "orvanta-small-"));
  await makeTone(music, "a.ogg", { seconds: 1, title: "Small Song", album: "Small" });
  [directory, ssdp] = await Promise.all([startDirectory(), startSilentSsdp()]);
  const env = {
    ORVANTA_STATION_DIRECTORY: `http://127.0.0.1:${directory.address().port}`,
    ORVANTA_SSDP_TARGET: `127.0.0.1:${ssdp.address().port}`,
  };
  [program, browser] = await Promise.all([startProgram({ env }), openBrowser()]);
  ({ page, errors } = await openPage(browser.context));
  await page.setViewportSize({ width: 960, height: 620 });
  await openWithLibrary(page, program.launchUrl, music, 1);
});
after(async () => {
  await browser?.close();
  await program?.stop();
  directory?.close();
  ssdp?.close();
  if (music) await rm(music, { recursive: true, force: true });
});

const nav = (name) => page.locator("aside").getByRole("button", { name, exact: true }).click();
const card = () => page.getByRole("region", { name: "Receiver" });

describe("the smallest window", () => {
  // Each test starts with no dialog left over from one that failed.
  beforeEach(() => page.keyboard.press("Escape"));

  it("the Edit Info dialog fits, with Save and Cancel in sight", async () => {
    await nav("Songs");
    await page.locator("[data-song-list] [role=row]").first().click({ button: "right" });
    await page.getByRole("menuitem", { name: "Edit Info…" }).click();
    const dialog = page.getByRole("dialog", { name: "Edit Info" });
    await dialog.waitFor();
    await page.waitForFunction(() => document.querySelector('[role=dialog] input[name="title"]')?.disabled === false);
    await assertInSight(assert, dialog, "the dialog");
    await assertInSight(assert, dialog.getByRole("button", { name: "Cancel" }), "Cancel", "[role=dialog]");
    await assertInSight(assert, dialog.getByRole("button", { name: /^Save/ }), "Save", "[role=dialog]");
    // Tab walks every control of the body, each scrolled into sight above the buttons.
    const walked = [];
    for (let i = 0; i < 20; i++) {
      await page.keyboard.press("Tab");
      const focused = page.locator(":focus");
      const name = await focused.evaluate((el) => el.getAttribute("name") ?? el.getAttribute("aria-label") ?? el.textContent.trim());
      if (walked.includes(name)) break;
      walked.push(name);
      await assertInSight(assert, focused, `"${name}"`, "[role=dialog]");
    }
    assert.ok(walked.includes("lyrics") && walked.includes("Cancel"), walked.join(", "));
    // At the end of the body its last line shows whole, above the buttons.
    await dialog.locator("[data-dialog-body]").evaluate((el) => (el.scrollTop = el.scrollHeight));
    await assertInSight(assert, dialog.getByText(/^Changes are written into the music file/), "the last line", "[data-dialog-body]");
    await assertInSight(assert, dialog.getByRole("button", { name: /^Save/ }), "Save", "[role=dialog]");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
  });

  it("a station search that finds nothing shows its message in view", async () => {
    await nav("Radio");
    await page.getByText("No stations for “tamil”").waitFor({ timeout: STATE_WAIT_MS });
    const field = page.getByRole("searchbox", { name: "Search stations" });
    await field.fill("nothing like it");
    await field.press("Enter");
    const title = page.getByText("No stations for “nothing like it”");
    await title.waitFor({ timeout: STATE_WAIT_MS });
    await page.waitForFunction(() => {
      const el = [...document.querySelectorAll("main *")].find((e) => e.textContent === "No stations for “nothing like it”");
      const area = document.querySelector("[data-scroll-area]").getBoundingClientRect();
      return el && el.getBoundingClientRect().bottom <= area.bottom;
    });
    await assertInSight(assert, title, "the message", "[data-scroll-area]");
    await assertInSight(assert, page.getByText("Try a language, a genre or part of a station's name."), "the hint", "[data-scroll-area]");
  });

  it("Find Receiver's answer is scrolled into view", async () => {
    await page.getByRole("button", { name: "Sound", exact: true }).click();
    const find = card().getByRole("button", { name: "Find Receiver" });
    await find.waitFor();
    // The button just in sight at the foot of the page's scroll area, as a user scrolling down finds it.
    await find.evaluate((el) => el.scrollIntoView({ block: "end" }));
    await find.press("Enter");
    const answer = card().locator("[data-receiver-answer]");
    await answer.getByText("No Sony receiver found.").waitFor({ timeout: STATE_WAIT_MS });
    await page.waitForFunction(() => {
      const el = document.querySelector("[data-receiver-answer]");
      const area = document.querySelector("[data-scroll-area]").getBoundingClientRect();
      return el && el.getBoundingClientRect().bottom <= area.bottom;
    });
    await assertInSight(assert, answer, "the answer", "[data-scroll-area]");
  });

  it("the Enter Address form opens in view, and three error toasts leave it clear", async () => {
    await page.reload();
    await page.getByRole("button", { name: "Sound", exact: true }).click();
    await card().getByRole("button", { name: "Find Receiver" }).waitFor();
    // Scrolled down to the end of the page, where the receiver's card is.
    await page.evaluate(() => {
      const area = document.querySelector("[data-scroll-area]");
      area.scrollTop = area.scrollHeight;
    });
    await card().getByRole("button", { name: "Enter Address…" }).press("Enter");
    const field = card().getByLabel("Receiver address");
    await page.waitForFunction(() => {
      const form = document.querySelector("[data-receiver-connect] form");
      return form && form.getBoundingClientRect().bottom <= document.querySelector("[data-scroll-area]").getBoundingClientRect().bottom;
    });
    await field.fill("127.0.0.1:9");
    for (let n = 1; n <= 3; n++) {
      await field.press("Enter");
      await page.waitForFunction((count) => document.querySelectorAll("[data-toast=error]").length === count, n);
    }
    await assertInSight(assert, field, "the address field", "[data-scroll-area]");
    await assertInSight(assert, card().getByRole("button", { name: "Connect" }), "Connect", "[data-scroll-area]");
    assert.deepEqual(errors, []);
  });
});
