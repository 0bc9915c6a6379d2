// What a user meets around the tag dialog, the radio and the queue, end to end
// against `orvanta --headless`: a cover picked from outside the library, the
// mixed fields of several songs, the queue after the radio stops, and a station
// directory that cannot be reached.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { after, before, describe, it } from "node:test";
import { openWithLibrary } from "./support/bridge-bundle.mjs";
import { openBrowser, openPage } from "./support/browser.mjs";
import { makeTone } from "./support/playback-library.mjs";
import { freePort, startProgram, STATE_WAIT_MS } from "./support/program.mjs";

const run = promisify(execFile);
const SONGS = 9;

let home, music, picture, otherPicture, program, browser, page, errors;

async function makePicture(file, colour) {
  await run("ffmpeg", ["-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", `color=c=${colour}:s=64x64`, "-frames:v", "1", file]);
}

before(async () => {
  home = await mkdtemp(path.join(tmpdir(), "orvanta-paths-"));
  music = path.join(home, "Music");
  const pictures = path.join(home, "Pictures");
  await mkdir(music, { recursive: true });
  await mkdir(pictures, { recursive: true });
  await Promise.all(
    Array.from({ length: SONGS }, (_, i) =>
      makeTone(music, `${String(i + 1).padStart(2, "0")} Track.ogg`, {
        seconds: 40,
        title: `Track ${i + 1}`,
        album: "One Album",
        artist: `Singer ${i % 2}`,
        track: i + 1,
        freq: 300 + 40 * i,
      }),
    ),
  );
  picture = path.join(pictures, "chosen.png");
  otherPicture = path.join(pictures, "beside.png");
  await makePicture(picture, "red");
  await makePicture(otherPicture, "blue");
  // Nothing listens on this port: the directory cannot be reached.
  const deadDirectory = `http://127.0.0.1:${await freePort()}`;
  [program, browser] = await Promise.all([
    startProgram({ dialogAnswers: [picture], env: { ORVANTA_STATION_DIRECTORY: deadDirectory } }),
    openBrowser(),
  ]);
  ({ page, errors } = await openPage(browser.context));
  await page.setViewportSize({ width: 1280, height: 800 });
  await openWithLibrary(page, program.launchUrl, music, SONGS);
});
after(async () => {
  await browser?.close();
  await program?.stop();
  if (home) await rm(home, { recursive: true, force: true });
});

const nav = (name) => page.locator("aside").getByRole("button", { name, exact: true }).click();
const api = (method, ...args) => page.evaluate(([m, a]) => window.bridgeUnderTest.api[m](...a), [method, args]);
const assetStatus = (file) => page.evaluate(async (p) => (await fetch(`/asset/${encodeURIComponent(p)}`)).status, file);

// Each test starts without a dialog, also after one that failed with its dialog open.
async function closeDialog() {
  if ((await page.getByRole("dialog").count()) === 0) return;
  await page.keyboard.press("Escape");
  await page.getByRole("dialog").waitFor({ state: "detached" });
}

async function openAlbum() {
  await nav("Albums");
  await page.locator("[data-album-card]").first().click();
  await page.getByRole("heading", { name: "One Album" }).waitFor();
}

describe("user paths", () => {
  it("shows a cover picked from outside the library in Edit Info, and serves that file alone", async () => {
    assert.equal(await assetStatus(picture), 403);
    await nav("Songs");
    await page.locator("[data-song-list] [role=row]").first().click({ button: "right" });
    await page.getByRole("menuitem", { name: "Edit Info…" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("button", { name: "Choose image…" }).click();
    // The chosen picture is drawn, not the letter tile of a refused one.
    await page.waitForFunction(
      (src) => {
        const img = document.querySelector('[role="dialog"] img');
        return img?.getAttribute("src") === src && img.complete && img.naturalWidth === 64;
      },
      `/asset/${encodeURIComponent(picture)}`,
      { timeout: STATE_WAIT_MS },
    );
    assert.equal(await assetStatus(picture), 200);
    assert.equal(await assetStatus(otherPicture), 403);
    assert.equal(await assetStatus(path.dirname(picture)), 403);
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });
  });

  it("keeps the instruction for mixed fields readable in every field of a several-song Edit Info", async () => {
    await closeDialog();
    const ids = await api("songIds", "title", false);
    await api("writeTags", [ids[0]], { year: "1994" });
    await api("writeTags", [ids[1]], { year: "2003" });
    await openAlbum();
    await page.locator("main header").getByRole("button", { name: "More", exact: true }).click();
    await page.getByRole("menuitem", { name: `Edit Info for ${SONGS} Songs…` }).click();
    const dialog = page.getByRole("dialog");
    await dialog.locator('input[name="year"]:not([disabled])').waitFor();
    const fields = await dialog.locator("input[placeholder]").evaluateAll((inputs) =>
      inputs.map((input) => {
        const style = getComputedStyle(input);
        const ctx = document.createElement("canvas").getContext("2d");
        ctx.font = `${style.fontSize} ${style.fontFamily}`;
        const room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        return { name: input.name, text: input.placeholder, fits: ctx.measureText(input.placeholder).width <= room };
      }),
    );
    assert.deepEqual(fields.map((f) => f.name).sort(), ["artist", "year"]);
    for (const f of fields) assert.ok(f.fits, `the hint "${f.text}" does not fit the ${f.name} field`);
    await dialog.getByText("Mixed: leave empty to keep each song's value", { exact: true }).waitFor();
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });
  });

  it("tells a plain reason first when the station directory cannot be reached", async () => {
    await closeDialog();
    await nav("Radio");
    await page.getByRole("tab", { name: "Browse" }).click();
    const failure = page.locator("main").getByText("Couldn't load stations").locator("..");
    await failure.waitFor({ timeout: STATE_WAIT_MS });
    const lines = await failure.locator("p").allTextContents();
    assert.equal(lines[0], "The station directory couldn't be reached. Check your internet connection, then try again.");
    assert.match(lines[1], /^Couldn't reach the station directory: /);
  });

  it("after Stop Radio, the bar, Now playing and the queue page show the same song", async () => {
    await closeDialog();
    await openAlbum();
    await page.locator("main").getByRole("button", { name: "Play", exact: true }).click();
    await page.locator("footer").getByText("Track 1", { exact: true }).waitFor({ timeout: STATE_WAIT_MS });
    await page.getByRole("button", { name: "Queue", exact: true }).click();
    await page.locator("[data-song-list] [role=row]").nth(4).dblclick();
    await page.locator("footer").getByText("Track 5", { exact: true }).waitFor({ timeout: STATE_WAIT_MS });

    await nav("Radio");
    await page.getByRole("button", { name: "Add by Link…" }).click();
    const add = page.getByRole("dialog");
    await add.getByPlaceholder("https://…").fill(`http://127.0.0.1:${await freePort()}/live`);
    await add.getByPlaceholder("My favourite station").fill("Quiet FM");
    await add.getByRole("button", { name: "Add Station" }).click();
    await page.getByRole("button", { name: "Stop Radio" }).click();

    await page.locator("footer").getByText("Track 5", { exact: true }).waitFor({ timeout: STATE_WAIT_MS });
    assert.equal(await page.locator("footer").getByText("Nothing playing").count(), 0);
    await page.getByRole("button", { name: "Queue", exact: true }).click();
    await page.getByText(`Song 5 of ${SONGS} songs · 4 songs up next`).waitFor();
    await page.getByRole("button", { name: "Cassette view", exact: true }).click();
    await page.locator("main").getByText("Track 5", { exact: true }).first().waitFor();
    assert.equal(await page.getByText("No tape in the deck").count(), 0);
    assert.deepEqual(errors, []);
  });
});
