// The main window end to end: first launch, choosing the music folder, the
// scan, albums and songs, playlists by menu and by drag, and shortcuts.
import assert from "node:assert/strict";
import { cp, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { openBrowser, openPage } from "./support/browser.mjs";
import { repoRoot, startProgram, STATE_WAIT_MS } from "./support/program.mjs";

let music;
let program;
let browser;
let page;
let errors;

before(async () => {
  music = await mkdtemp(path.join(tmpdir(), "orvanta-music-"));
  await cp(path.join(repoRoot, "tests/fixtures/audio"), path.join(music, "Fixtures"), { recursive: true });
  [program, browser] = await Promise.all([startProgram({ dialogAnswers: [music] }), openBrowser()]);
  ({ page, errors } = await openPage(browser.context));
  await page.setViewportSize({ width: 1280, height: 820 });
  await page.goto(program.launchUrl);
});
after(async () => {
  await browser?.close();
  await program?.stop();
  if (music) await rm(music, { recursive: true, force: true });
});

const sidebarBadge = (name) =>
  page.locator("[data-drop-playlist]", { hasText: name }).locator("span.tabular-nums").textContent({ timeout: STATE_WAIT_MS });

describe("main window", () => {
  it("first launch shows the welcome screen; picking a folder scans it and albums appear", async () => {
    await page.getByRole("heading", { name: "Welcome to Orvanta" }).waitFor();
    // Remember whether the scan shows at any moment: its line in the sidebar, or,
    // when a scan this small ends before the library view is drawn, its summary.
    await page.evaluate(() => {
      window.__sawScan = false;
      new MutationObserver(() => {
        const toast = document.querySelector("[data-toast]");
        if (document.querySelector("[data-scan-status]") || toast?.textContent?.startsWith("Library updated: "))
          window.__sawScan = true;
      }).observe(document.body, { childList: true, subtree: true, characterData: true });
    });
    await page.getByRole("button", { name: "Select Music Folder" }).click();
    await page.locator("[data-album-card]").first().waitFor({ timeout: STATE_WAIT_MS });
    await page.waitForFunction(() => window.__sawScan === true, null, { timeout: STATE_WAIT_MS });
    await page.getByRole("heading", { name: "Albums" }).waitFor();
    assert.match(await page.locator("header").first().textContent(), /\d+ albums?/);
    // One library folder: the sidebar lists its sub-folders as collections.
    await page.locator("aside").getByText("Collections").waitFor();
    await page.locator("aside").getByRole("button", { name: "Fixtures" }).waitFor();
  });

  it("opens an album and lists its songs on two sides; back returns to the grid", async () => {
    await page.locator("[data-album-card]", { hasText: "Fixture Artist · 2021" }).click();
    await page.getByRole("heading", { name: "Fixture Album" }).waitFor();
    await page.getByRole("button", { name: "Play side A" }).waitFor();
    const tracks = await page.locator('main button[aria-label^="Play "]:not([aria-label^="Play side"])').count();
    assert.ok(tracks >= 1, `${tracks} track rows`);
    await page.getByRole("button", { name: "Back" }).click();
    await page.getByRole("heading", { name: "Albums" }).waitFor();
  });

  it("sorts the songs page", async () => {
    await page.locator("aside").getByRole("button", { name: "Songs", exact: true }).click();
    await page.getByRole("heading", { name: "Songs" }).waitFor();
    const titles = () =>
      page.locator("[data-song-list] [role=row] span.truncate.text-cream, [data-song-list] [role=row] span.truncate.text-amber").allTextContents();
    await page.locator("[data-song-list] [role=row]").first().waitFor();
    const byTitle = await titles();
    assert.ok(byTitle.length >= 8);
    assert.deepEqual(byTitle, [...byTitle].sort((a, b) => a.localeCompare(b, undefined, { sensitivity: "base" })));
    await page.getByLabel("Sort songs").selectOption("date_added");
    await page.waitForFunction((before) => {
      const rows = [...document.querySelectorAll("[data-song-list] [role=row] span.truncate.text-cream")].map((e) => e.textContent);
      return rows.length === before.length && rows.join() !== before.join();
    }, byTitle);
    assert.equal(await page.evaluate(() => localStorage.getItem("orvan.songSort")), "date_added");
  });

  it("adds songs to a playlist from the song menu, then by dragging a row onto it", async () => {
    const firstRow = page.locator("[data-song-list] [role=row]").first();
    await firstRow.click({ button: "right" });
    await page.getByRole("menuitem", { name: "Add to Playlist" }).click();
    await page.getByRole("menuitem", { name: "New Playlist…" }).click();
    const dialog = page.getByRole("dialog", { name: "New Playlist" });
    await dialog.getByPlaceholder("Name").fill("  Road Trip ");
    await dialog.getByRole("button", { name: "Create" }).click();
    await page.locator("[data-drop-playlist]", { hasText: "Road Trip" }).waitFor();
    await page.waitForFunction(() => document.querySelector("[data-drop-playlist] span.tabular-nums")?.textContent === "1");

    // The menu again, now with the playlist as a target.
    await page.locator("aside").getByRole("button", { name: "Songs", exact: true }).click();
    const row = page.locator("[data-song-list] [role=row]").nth(1);
    await row.waitFor();
    await row.click({ button: "right" });
    await page.getByRole("menuitem", { name: "Add to Playlist" }).hover();
    await page.getByRole("menuitem", { name: "Road Trip" }).click();
    await page.getByText(/^Added ".*" to Road Trip$/).waitFor();
    // The count follows the toast: the sidebar asks for the playlists again after the add.
    await page.waitForFunction(
      (name) =>
        [...document.querySelectorAll("[data-drop-playlist]")]
          .find((e) => e.textContent.includes(name))
          ?.querySelector("span.tabular-nums")?.textContent === "2",
      "Road Trip",
    );
    assert.equal(await sidebarBadge("Road Trip"), "2");

    // Drag the third row onto the sidebar entry.
    const from = await page.locator("[data-song-list] [role=row]").nth(2).boundingBox();
    const to = await page.locator("[data-drop-playlist]", { hasText: "Road Trip" }).boundingBox();
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x + from.width / 2 + 10, from.y + from.height / 2 + 3, { steps: 2 });
    await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 8 });
    assert.equal(await page.evaluate(() => document.body.classList.contains("dragging")), true);
    await page.getByText("Add to playlist", { exact: true }).waitFor();
    await page.mouse.up();
    await page.waitForFunction(() => document.querySelector("[data-drop-playlist] span.tabular-nums")?.textContent === "3");
    assert.equal(await page.evaluate(() => document.body.classList.contains("dragging")), false);
  });

  it("keyboard shortcuts are ignored inside inputs and while a dialog is open", async () => {
    await page.locator("aside").getByRole("button", { name: "Albums", exact: true }).click();
    const search = page.getByRole("searchbox", { name: "Search your music" });
    // "/" outside a field focuses the search box...
    await page.locator("main h1").first().click();
    await page.keyboard.press("/");
    assert.equal(await search.evaluate((el) => el === document.activeElement), true);
    // ...and typed into the box it is just text.
    await page.keyboard.type("/s");
    assert.equal(await search.inputValue(), "/s");
    await page.keyboard.press("Escape");
    assert.equal(await search.inputValue(), "");

    // In a dialog: Ctrl+F does not move the focus to the search box.
    await page.getByRole("button", { name: "New playlist" }).click();
    await page.getByRole("menuitem", { name: "New Playlist…" }).click();
    const name = page.getByRole("dialog", { name: "New Playlist" }).getByPlaceholder("Name");
    await name.waitFor();
    await page.getByRole("dialog").getByText("New Playlist").click();
    await page.keyboard.press("Control+f");
    assert.equal(await search.evaluate((el) => el === document.activeElement), false);
    await page.keyboard.press("Escape");
    await page.getByRole("dialog").waitFor({ state: "detached" });
    await page.locator("main h1").first().click();
    await page.keyboard.press("Control+f");
    assert.equal(await search.evaluate((el) => el === document.activeElement), true);
    assert.deepEqual(errors, []);
  });
});
