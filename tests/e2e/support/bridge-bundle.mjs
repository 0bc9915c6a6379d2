// The page's bridge and command client, bundled from ui/src so a test can run
// them inside a page the program served (same origin, same cookie).
import { createRequire } from "node:module";
import path from "node:path";
import { repoRoot, STATE_WAIT_MS } from "./program.mjs";

const uiRequire = createRequire(path.join(repoRoot, "ui", "package.json"));
const esbuild = uiRequire("esbuild");

let cached;

/** Script text that defines `window.bridgeUnderTest` with the bridge functions and `api`. */
export async function bridgeScript() {
  if (!cached) {
    const src = path.join(repoRoot, "ui", "src");
    const result = await esbuild.build({
      stdin: {
        contents: 'export * from "./bridge/index.ts"; export { api } from "./api/index.ts";',
        resolveDir: src,
        loader: "ts",
      },
      bundle: true,
      format: "iife",
      globalName: "bridgeUnderTest",
      target: "es2022",
      write: false,
    });
    cached = result.outputFiles[0].text;
  }
  return cached;
}

/** Adds the bundled bridge to a page that has booted. */
export async function addBridge(page) {
  await page.addScriptTag({ content: await bridgeScript() });
}

/**
 * Opens the program's page, makes `folder` its library, waits until `count`
 * songs are in, reloads and waits for the album cards; the bridge is added.
 */
export async function openWithLibrary(page, launchUrl, folder, count) {
  await page.goto(launchUrl);
  await page.waitForSelector("#root > [data-window]");
  await addBridge(page);
  await page.evaluate((dir) => window.bridgeUnderTest.api.setMusicFolder(dir), folder);
  await page.waitForFunction(async (n) => (await window.bridgeUnderTest.api.songsCount()) >= n, count, { polling: 200, timeout: STATE_WAIT_MS });
  await page.reload();
  await page.locator("[data-album-card]").first().waitFor({ timeout: STATE_WAIT_MS });
  await addBridge(page);
}
