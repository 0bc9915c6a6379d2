// Tag editing, clean-up, copying and exporting from the song menu, against the
// headless program with a small library.
import assert from "node:assert/strict";
import { cp, mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { addBridge } from "./support/bridge-bundle.mjs";
import { openBrowser, openPage } from "./support/browser.mjs";
import { repoRoot, startProgram, STATE_WAIT_MS } from "./support/program.mjs";

let music;
let destination;
let program;
let browser;
let page;

const api = (name, ...args) => page.evaluate(([n, a]) => window.bridgeUnderTest.api[n](...a), [name, args]);
const allSongs = () => api("songs", "title", false, 0, 10);

before(async () => {
  music = await mkdtemp(path.join(tmpdir(), "orvanta-music-"));
  destination = await mkdtemp(path.join(tmpdir(), "orvanta-export-"));
  await cp(path.join(repoRoot, "tests/fixtures/audio/tone.mp3"), path.join(music, "tone.mp3"));
  await cp(path.join(repoRoot, "tests/fixtures/audio/tone.ogg"), path.join(music, "tone.ogg"));
  [program, browser] = await Promise.all([startProgram({ dialogAnswers: [destination] }), openBrowser()]);
  ({ page } = await openPage(browser.context));
  await page.setViewportSize({ width: 1280, height: 820 });
  await page.goto(program.launchUrl);
  await page.waitForSelector("#root > [data-window]");
  await addBridge(page);
  await api("setMusicFolder", music);
  // Both songs read, with the mp3's tags. Asked again until they are: the page
  // may still be settling into the library it was just given.
  let mp3;
  for (const until = Date.now() + STATE_WAIT_MS; !mp3 && Date.now() < until; ) {
    const songs = await allSongs().catch(() => []);
    mp3 = Array.isArray(songs) && songs.length >= 2 ? songs.find((s) => s.title === "MP3 Tone") : undefined;
    if (!mp3) await new Promise((r) => setTimeout(r, 200));
  }
  assert.ok(mp3, "the mp3 and its tags were read");
  // A title with a download site's address for the clean-up.
  await api("writeTags", [mp3.id], { title: "Morning Tone [www.tunes-site.com]" });
  await page.reload();
  await page.waitForSelector("#root > [data-window]");
  await addBridge(page);
  await page.locator("aside").getByRole("button", { name: "Songs", exact: true }).click();
  await page.getByRole("heading", { name: "Songs" }).waitFor();
});
after(async () => {
  await browser?.close();
  await program?.stop();
  for (const dir of [music, destination]) if (dir) await rm(dir, { recursive: true, force: true });
});

async function songMenuOf(title) {
  const row = page.locator("[data-song-list] [role=row]", { hasText: title }).first();
  await row.waitFor({ timeout: STATE_WAIT_MS });
  await row.click({ button: "right" });
}

describe("tag and export dialogs", () => {
  it("Clean Up Tags previews the site name and applies it", async () => {
    await songMenuOf("Morning Tone");
    await page.getByRole("menuitem", { name: "Clean Up Tags…" }).click();
    const dialog = page.getByRole("dialog", { name: /^Clean Up Tags: / });
    await dialog.getByText("1 change in 1 song. Untick anything you want to keep as it is.").waitFor();
    assert.equal(await dialog.getByRole("checkbox").count(), 1);
    await dialog.getByRole("button", { name: "Apply 1 change" }).click();
    await page.getByText("Cleaned up: 1 song updated. You can undo this in Settings.").waitFor();
    await page.locator("[data-song-list] [role=row]", { hasText: "Morning Tone" }).first().waitFor();
    // The list is asked for again when the library's change reaches the page,
    // which may come after the toast.
    await page.waitForFunction(
      () => {
        const list = document.querySelector("[data-song-list]");
        return list !== null && !list.textContent.includes("tunes-site");
      },
      null,
      { timeout: STATE_WAIT_MS },
    );
    assert.equal(await page.locator("[data-song-list]", { hasText: "tunes-site" }).count(), 0);
  });

  it("Edit Info writes a changed field into the file", async () => {
    await songMenuOf("Morning Tone");
    await page.getByRole("menuitem", { name: "Edit Info…" }).click();
    const dialog = page.getByRole("dialog", { name: "Edit Info" });
    await page.waitForFunction(() => {
      const input = document.querySelector('[role=dialog] input[name="title"]');
      return input && !input.disabled && input.value === "Morning Tone";
    });
    await dialog.getByLabel("Genre").fill("Drone");
    await dialog.getByRole("button", { name: "Save 1 change" }).click();
    await page.getByText("Saved: 1 song updated. You can undo this in Settings.").waitFor();
    assert.equal(await dialog.count(), 0);
    const ids = (await allSongs()).filter((s) => s.title === "Morning Tone").map((s) => s.id);
    assert.equal((await api("readTags", ids[0])).genre, "Drone");
  });

  it("Copy File prepares a numbered folder for the clipboard", async () => {
    await songMenuOf("Morning Tone");
    await page.getByRole("menuitem", { name: "Copy File" }).click();
    await page.getByText(/^1 song copied as a “Morning Tone” folder\./).waitFor();
    const folder = path.join(program.cacheDir, "clipboard", "Morning Tone");
    const files = (await readdir(folder)).sort();
    assert.deepEqual(files, ["01 - Morning Tone.mp3", "Morning Tone.m3u"].sort());
  });

  it("Export to Folder copies the songs with a playlist and shows the summary", async () => {
    await songMenuOf("Morning Tone");
    await page.getByRole("menuitem", { name: "Export to Folder…" }).click();
    const dialog = page.getByRole("dialog", { name: "Export Finished" });
    await dialog.waitFor({ timeout: STATE_WAIT_MS });
    await dialog.getByText("1 song copied").waitFor();
    const folder = path.join(destination, "Morning Tone");
    assert.deepEqual((await readdir(folder)).sort(), ["01 - Morning Tone.mp3", "Morning Tone.m3u"]);
    const m3u = await readFile(path.join(folder, "Morning Tone.m3u"), "utf8");
    assert.match(m3u, /^#EXTM3U\n#EXTINF:\d+,.* - Morning Tone\n01 - Morning Tone\.mp3\n$/);
    // Not on a removable drive: no eject button.
    assert.equal(await dialog.getByRole("button", { name: /^Eject/ }).count(), 0);
    await dialog.getByRole("button", { name: "Show in File Manager" }).click();
    await dialog.getByRole("button", { name: "Done" }).click();
    assert.equal(await dialog.count(), 0);
  });
});
