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

  it("a second program on the same host leaves the first page's key cookie alone", async () => {
    const { page } = await boot(program.launchUrl);
    const other = await startProgram();
    try {
      const second = await openPage(browser.context);
      await second.page.goto(other.launchUrl);
      await second.page.close();
      const names = (await browser.context.cookies()).map((c) => c.name).sort();
      assert.ok(names.includes(`orvanta_key_${program.port}`) && names.includes(`orvanta_key_${other.port}`), names.join());
      const status = await page.evaluate(async () => (await fetch("/invoke/get_settings", { method: "POST" })).status);
      assert.equal(status, 200);
    } finally {
      await other.stop();
      await page.close();
    }
  });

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

describe("stylesheet", () => {
  const SAMPLE = `
    <svg><g id="reel" class="reel running"><circle r="5"/></g><g id="still" class="reel"><circle r="5"/></g></svg>
    <div class="eq running"><i id="bar1"></i><i id="bar2"></i><i id="bar3"></i></div>
    <div id="flip" class="cassette-flip"></div><div id="toast" class="toast-in"></div>`;

  async function animations(page) {
    return page.evaluate((html) => {
      document.getElementById("sample")?.remove();
      const box = document.createElement("div");
      box.id = "sample";
      box.innerHTML = html;
      document.body.append(box);
      const style = (id) => getComputedStyle(document.getElementById(id));
      return {
        reel: [style("reel").animationName !== "none", style("reel").animationPlayState, style("reel").animationDuration],
        still: style("still").animationPlayState,
        bars: ["bar1", "bar2", "bar3"].map((id) => [style(id).animationName !== "none", style(id).animationDelay]),
        flip: [style("flip").animationName !== "none", style("flip").animationDuration],
        toast: [style("toast").animationName !== "none", style("toast").animationDuration],
      };
    }, SAMPLE);
  }

  it("animates reels, bars, cassette flips and toasts, and stops them for reduced motion", async () => {
    const { page } = await boot(program.launchUrl);
    assert.deepEqual(await animations(page), {
      reel: [true, "running", "2.4s"],
      still: "paused",
      bars: [
        [true, "0s"],
        [true, "-0.3s"],
        [true, "-0.6s"],
      ],
      flip: [true, "0.7s"],
      toast: [true, "0.25s"],
    });
    await page.emulateMedia({ reducedMotion: "reduce" });
    const reduced = await animations(page);
    assert.equal(reduced.reel[0], false);
    assert.deepEqual(reduced.bars.map(([on]) => on), [false, false, false]);
    assert.equal(reduced.flip[0], false);
    assert.equal(reduced.toast[0], false);
    await page.close();
  });

  it("shows the grabbing cursor everywhere while songs are dragged", async () => {
    const { page } = await boot(program.launchUrl);
    const cursors = await page.evaluate(() => {
      const button = document.createElement("button");
      const input = document.createElement("input");
      document.body.append(button, input);
      document.body.classList.add("dragging");
      return [document.body, button, input].map((el) => getComputedStyle(el).cursor);
    });
    assert.deepEqual(cursors, ["grabbing", "grabbing", "grabbing"]);
    await page.close();
  });
});
