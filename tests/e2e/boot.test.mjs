// The boot page in a browser: which interface each window loads, the chunks it
// fetches, and the context-menu rule.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openBrowser, openPage } from "./support/browser.mjs";
import { startProgram } from "./support/program.mjs";

const preloads = (page) =>
  page.evaluate(() =>
    Array.from(document.querySelectorAll('link[rel="modulepreload"]'), (l) => [
      new URL(l.href).pathname.replace(/-[\w-]+\.js$/, ""),
      l.crossOrigin !== null,
    ]).sort(),
  );
const chunk = (requested, name) => requested.filter((p) => new RegExp(`^/assets/${name}-[\\w-]+\\.js$`).test(p));

let program;
let browser;

before(async () => {
  [program, browser] = await Promise.all([startProgram(), openBrowser()]);
  // The key's cookie, for the pages that are opened without /launch.
  const { page } = await openPage(browser.context);
  await page.goto(program.launchUrl);
  await page.close();
});
after(async () => {
  await browser?.close();
  await program?.stop();
});

async function boot(url) {
  const opened = await openPage(browser.context);
  await opened.page.goto(url);
  await opened.page.waitForSelector("#root > [data-window]");
  return opened;
}

describe("boot", () => {
  it("main window: /launch sets the cookie and boots the main interface", async () => {
    const { page, requested, errors } = await boot(program.launchUrl);
    assert.equal(new URL(page.url()).pathname, "/index.html");
    assert.equal(new URL(page.url()).hash, "");
    assert.equal(await page.getAttribute("#root > div", "data-window"), "main");
    assert.equal(chunk(requested, "App").length, 1);
    assert.equal(chunk(requested, "kit").length, 1);
    assert.equal(chunk(requested, "MiniPlayer").length, 0);
    assert.deepEqual(await preloads(page), [
      ["/assets/App", true],
      ["/assets/kit", true],
    ]);
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(background, "rgb(21, 17, 14)");
    assert.equal(await page.evaluate(() => document.body.classList.contains("mini")), false);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("mini window: #mini loads the mini player chunk and never the main interface", async () => {
    const { page, requested, errors } = await boot(`${program.launchUrl}&window=mini`);
    assert.equal(new URL(page.url()).pathname, "/index.html");
    assert.equal(new URL(page.url()).hash, "#mini");
    assert.equal(await page.getAttribute("#root > div", "data-window"), "mini");
    assert.equal(chunk(requested, "MiniPlayer").length, 1);
    assert.equal(chunk(requested, "kit").length, 1);
    assert.equal(chunk(requested, "App").length, 0);
    assert.deepEqual(await preloads(page), [
      ["/assets/MiniPlayer", true],
      ["/assets/kit", true],
    ]);
    assert.equal(await page.evaluate(() => document.body.classList.contains("mini")), true);
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(background, "rgb(28, 23, 19)");
    assert.deepEqual(errors, []);
    await page.close();
  });

  for (const hash of ["#", "#other", "#mini/x"]) {
    it(`a page with hash ${JSON.stringify(hash)} boots the main interface`, async () => {
      const { page, requested } = await boot(`${program.origin}/index.html${hash}`);
      assert.equal(await page.getAttribute("#root > div", "data-window"), "main");
      assert.equal(chunk(requested, "MiniPlayer").length, 0);
      await page.close();
    });
  }

  it("a wrong key gets no cookie", async () => {
    const { page } = await openPage(browser.context);
    const response = await page.goto(`${program.origin}/launch?key=${"0".repeat(64)}`);
    assert.equal(response.status(), 403);
    await page.close();
  });

  it("serves the logo", async () => {
    const { page } = await openPage(browser.context);
    const response = await page.goto(`${program.origin}/cassette.svg`);
    assert.equal(response.status(), 200);
    assert.match(response.headers()["content-type"], /^image\/svg\+xml/);
    const size = await page.evaluate(() => {
      const svg = document.querySelector("svg");
      return [svg.getAttribute("viewBox"), svg.querySelectorAll("rect").length, svg.querySelectorAll("circle").length];
    });
    assert.deepEqual(size, ["0 0 1024 1024", 6, 6]);
    await page.close();
  });
});

describe("context menu", () => {
  it("is cancelled everywhere but in text fields and text areas", async () => {
    const { page } = await boot(program.launchUrl);
    await page.evaluate(() => {
      const box = document.createElement("div");
      box.style.cssText = "position:fixed;inset:0;display:flex;gap:8px;padding:8px;align-items:flex-start";
      box.innerHTML =
        '<button id="b" style="width:80px;height:40px">Play</button>' +
        '<ul id="l" style="width:80px;height:40px;margin:0"><li>Song</li></ul>' +
        '<input id="i" style="width:80px;height:40px">' +
        '<textarea id="t" style="width:80px;height:40px"></textarea>';
      document.body.append(box);
      window.menuLog = [];
      // Registered after the boot script's listener, so it sees its verdict.
      window.addEventListener("contextmenu", (e) => window.menuLog.push([e.target.id || e.target.tagName, e.defaultPrevented]));
    });
    for (const id of ["b", "l", "i", "t"]) await page.click(`#${id}`, { button: "right" });
    const log = await page.evaluate(() => window.menuLog);
    assert.deepEqual(
      log.map(([, prevented]) => prevented),
      [true, true, false, false],
    );
    await page.close();
  });
});
