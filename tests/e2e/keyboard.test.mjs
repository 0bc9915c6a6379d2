// Menus and dialogs by keyboard alone: the song menu opened from a row's More
// button takes the focus, the arrow keys walk it and its submenus, Enter
// chooses and Escape gives the focus back; a dialog keeps Tab and Shift+Tab
// inside itself and gives the focus back when it closes.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { openWithLibrary } from "./support/bridge-bundle.mjs";
import { openBrowser, openPage } from "./support/browser.mjs";
import { makeTone } from "./support/playback-library.mjs";
import { startProgram } from "./support/program.mjs";

let music;
let program;
let browser;
let page;
let errors;

before(async () => {
  music = await mkdtemp(path.join(tmpdir(), "orvanta-keys-"));
  await Promise.all([
    makeTone(music, "a.ogg", { seconds: 1, title: "Alpha", album: "Keys", track: 1 }),
    makeTone(music, "b.ogg", { seconds: 1, title: "Beta", album: "Keys", track: 2, freq: 550 }),
  ]);
  [program, browser] = await Promise.all([startProgram(), openBrowser()]);
  ({ page, errors } = await openPage(browser.context));
  await page.setViewportSize({ width: 1280, height: 800 });
  await openWithLibrary(page, program.launchUrl, music, 2);
  await page.locator("aside").getByRole("button", { name: "Songs", exact: true }).click();
  await page.locator("[data-song-list] [role=row]").first().waitFor();
});
after(async () => {
  await browser?.close();
  await program?.stop();
  if (music) await rm(music, { recursive: true, force: true });
});

/** The focused element: its role and name, and whether it lies in a menu or a dialog. */
const focus = () =>
  page.evaluate(() => {
    const a = document.activeElement;
    return {
      role: a?.getAttribute("role") ?? a?.tagName.toLowerCase(),
      name: (a?.getAttribute("aria-label") ?? a?.getAttribute("placeholder") ?? a?.textContent ?? "").trim(),
      inMenu: a?.closest("[role=menu]") !== null,
      inDialog: a?.closest("[role=dialog]") !== null,
      isOpener: a === window.__opener,
    };
  });

/** Presses a key and waits until the focus is on the menu item named `name`. */
async function key(press, name) {
  await page.keyboard.press(press);
  await page.waitForFunction((n) => document.activeElement?.getAttribute("role") === "menuitem" && document.activeElement.textContent.trim() === n, name);
}

/** Puts the focus on the first row's More button (the starting point, as a Tab would) and remembers it. */
async function focusMore() {
  const more = page.locator("[data-song-list] [role=row]").first().getByRole("button", { name: "More" });
  await more.focus();
  await more.evaluate((el) => (window.__opener = el));
}

const focusBack = () => page.waitForFunction(() => document.activeElement === window.__opener);

describe("keyboard", () => {
  it("the song menu takes the focus, the arrows walk it and its submenu, Escape gives the focus back", async () => {
    await focusMore();
    await page.keyboard.press("Enter");
    await page.getByRole("menu").waitFor();
    assert.deepEqual(await focus(), { role: "menuitem", name: "Play Next", inMenu: true, inDialog: false, isOpener: false });
    await key("ArrowDown", "Add to Queue");
    await key("ArrowDown", "Add to Playlist");
    await key("ArrowRight", "New Playlist…");
    assert.equal(await page.getByRole("menu").count(), 2);
    await key("ArrowDown", "New Mixtape…");
    await key("ArrowLeft", "Add to Playlist");
    assert.equal(await page.getByRole("menu").count(), 1);
    await key("ArrowUp", "Add to Queue");
    await key("ArrowUp", "Play Next");
    await key("ArrowUp", "Show in File Manager");
    await page.keyboard.press("Escape");
    await page.getByRole("menu").waitFor({ state: "detached" });
    await focusBack();
  });

  it("Enter chooses an item of a submenu: the song is rated and the focus is back on the More button", async () => {
    await focusMore();
    await page.keyboard.press("Enter");
    await key("ArrowDown", "Add to Queue");
    await key("ArrowDown", "Add to Playlist");
    await key("ArrowDown", "Add to Favourites");
    await key("ArrowDown", "Rate");
    await key("ArrowRight", "★★★★★");
    await key("ArrowDown", "★★★★☆");
    await page.keyboard.press("Enter");
    await page.getByRole("menu").waitFor({ state: "detached" });
    await focusBack();
    // The menu again shows the rating.
    await page.keyboard.press("Enter");
    await page.getByRole("menuitem", { name: "Rating: ★★★★" }).waitFor();
    await page.keyboard.press("Escape");
    await focusBack();
  });

  it("a dialog opened from the menu keeps Tab and Shift+Tab inside and gives the focus back when it closes", async () => {
    await focusMore();
    await page.keyboard.press("Enter");
    await key("ArrowDown", "Add to Queue");
    await key("ArrowDown", "Add to Playlist");
    await key("ArrowRight", "New Playlist…");
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog", { name: "New Playlist" });
    await dialog.waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute("placeholder") === "Name");
    await page.keyboard.type("By Keys");

    // Round and round: the stops of the dialog, and nothing behind it.
    const forward = [];
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press("Tab");
      const f = await focus();
      assert.ok(f.inDialog, `Tab ${i + 1} left the dialog for ${f.role} "${f.name}"`);
      forward.push(f.name);
    }
    assert.deepEqual(forward, ["Cancel", "Create", "Close", "Name", "Cancel", "Create", "Close", "Name"]);
    const backward = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press("Shift+Tab");
      const f = await focus();
      assert.ok(f.inDialog, `Shift+Tab ${i + 1} left the dialog for ${f.role} "${f.name}"`);
      backward.push(f.name);
    }
    assert.deepEqual(backward, ["Close", "Create", "Cancel", "Name"]);

    // Escape closes it: the focus is back where the menu was opened.
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await focusBack();

    // Again, and Enter in the field creates the playlist (and opens its page).
    await page.keyboard.press("Enter");
    await key("ArrowDown", "Add to Queue");
    await key("ArrowDown", "Add to Playlist");
    await key("ArrowRight", "New Playlist…");
    await page.keyboard.press("Enter");
    await dialog.waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute("placeholder") === "Name");
    await page.keyboard.type("By Keys");
    await page.keyboard.press("Enter");
    await dialog.waitFor({ state: "detached" });
    await page.getByRole("heading", { name: "By Keys" }).waitFor();
    assert.deepEqual(errors, []);
  });
});
