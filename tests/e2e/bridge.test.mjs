// The page's bridge against the running program: commands, their rejections,
// and events addressed to a window by its label.
import assert from "node:assert/strict";
import { readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { addBridge } from "./support/bridge-bundle.mjs";
import { openBrowser, openPage } from "./support/browser.mjs";
import { repoRoot, startProgram, STATE_WAIT_MS } from "./support/program.mjs";

let program;
let browser;
let main;
let mini;

async function bootWindow(url) {
  const { page, errors } = await openPage(browser.context);
  await page.goto(url);
  await page.waitForSelector("#root > [data-window]");
  await addBridge(page);
  return { page, errors };
}

before(async () => {
  const dialogAnswers = ["/music/Chosen Folder", null, ["/a.mp3", "/b.mp3"]];
  [program, browser] = await Promise.all([startProgram({ dialogAnswers }), openBrowser()]);
  main = await bootWindow(program.launchUrl);
  mini = await bootWindow(`${program.launchUrl}&window=mini`);
});
after(async () => {
  await browser?.close();
  await program?.stop();
});

// Runs a bridge call in a page; a rejection comes back as { rejected }.
function call(win, body) {
  return win.page.evaluate(
    async (source) => {
      const B = window.bridgeUnderTest;
      try {
        return { value: await new Function("B", `return (async () => (${source}))()`)(B) };
      } catch (e) {
        return { rejected: e };
      }
    },
    body,
  );
}

describe("commands", () => {
  it("api.getSettings() makes the round trip and resolves with the settings", async () => {
    const { value } = await call(main, "B.api.getSettings()");
    assert.equal(typeof value, "object");
    for (const key of ["musicFolder", "folders", "watchEnabled", "scanning", "composerFallback", "cleanupPatterns"]) {
      assert.ok(key in value, `settings carry ${key}`);
    }
    assert.ok(Array.isArray(value.folders));
  });

  it("api.appInfo() tells the program's name and version", async () => {
    const { value } = await call(main, "B.api.appInfo()");
    assert.equal(value.name, "Orvanta");
    const cmake = await readFile(path.join(repoRoot, "CMakeLists.txt"), "utf8");
    assert.equal(value.version, /project\(orvanta VERSION ([0-9.]+)/.exec(cmake)?.[1]);
  });

  it("the mini window may call the program's commands too", async () => {
    const fromMini = await call(mini, "B.api.getSettings()");
    const fromMain = await call(main, "B.api.getSettings()");
    assert.deepEqual(fromMini, fromMain);
  });

  for (const [name, source, text] of [
    ["an unknown command", 'B.invoke("no_such_command")', "Command no_such_command not found"],
    ["a window-changing shell command", 'B.invoke("plugin:window|close")', "Command plugin:window|close not allowed by ACL"],
    ["the mini window's window-changing call", 'B.invoke("plugin:window|set_size", {})', "Command plugin:window|set_size not allowed by ACL"],
  ]) {
    it(`${name} rejects with the command layer's text`, async () => {
      const win = name.includes("mini") ? mini : main;
      assert.deepEqual(await call(win, source), { rejected: text });
    });
  }

  it("dialogs resolve with the chosen path, paths, or null when cancelled", async () => {
    assert.deepEqual(await call(main, 'B.open({ directory: true, title: "Choose" })'), { value: "/music/Chosen Folder" });
    assert.deepEqual(await call(main, 'B.save({ defaultPath: "cover.png" })'), { value: null });
    assert.deepEqual(await call(mini, "B.open({ multiple: true })"), { value: ["/a.mp3", "/b.mp3"] });
    assert.deepEqual(await call(main, "B.open()"), { value: null });
  });
});

describe("events", () => {
  it("emitTo('mini', ...) reaches the mini window's page and not the main one", async () => {
    await call(mini, 'B.listen("e2e-ping", (e) => (window.got ??= []).push(e)).then(() => true)');
    await call(main, 'B.listen("e2e-ping", (e) => (window.got ??= []).push(e)).then(() => true)');
    await call(main, 'B.listen("e2e-barrier", (e) => (window.barrier = e)).then(() => true)');

    await call(main, 'B.emitTo("mini", "e2e-ping", { n: 1, text: "<b>hi</b>" })');
    await mini.page.waitForFunction(() => window.got?.length === 1, null, { timeout: STATE_WAIT_MS });
    const [frame] = await mini.page.evaluate(() => window.got);
    assert.equal(frame.event, "e2e-ping");
    assert.equal(typeof frame.id, "number");
    assert.deepEqual(frame.payload, { n: 1, text: "<b>hi</b>" });

    // Events to one connection arrive in order: once the barrier is in, a ping
    // sent to the main window would have arrived before it.
    await call(mini, 'B.emitTo("main", "e2e-barrier", null)');
    await main.page.waitForFunction(() => window.barrier !== undefined, null, { timeout: STATE_WAIT_MS });
    assert.equal(await main.page.evaluate(() => window.got?.length ?? 0), 0);
  });

  it("emit reaches every window; an unsubscribed handler hears nothing more", async () => {
    await call(main, 'B.listen("e2e-all", (e) => (window.all ??= []).push(e.payload)).then(() => true)');
    await call(mini, 'B.listen("e2e-all", (e) => (window.all ??= []).push(e.payload)).then((u) => { window.stopAll = u; return true; })');
    await call(main, 'B.emit("e2e-all", 1)');
    for (const win of [main, mini]) await win.page.waitForFunction(() => window.all?.length === 1, null, { timeout: STATE_WAIT_MS });

    await mini.page.evaluate(() => window.stopAll());
    await call(main, 'B.emit("e2e-all", 2)');
    await main.page.waitForFunction(() => window.all?.length === 2, null, { timeout: STATE_WAIT_MS });
    // The mini page shares the connection of other listeners; give a stray frame time to land.
    await call(mini, 'B.listen("e2e-after", () => (window.after = true)).then(() => true)');
    await call(main, 'B.emitTo("mini", "e2e-after", null)');
    await mini.page.waitForFunction(() => window.after === true, null, { timeout: STATE_WAIT_MS });
    assert.deepEqual(await mini.page.evaluate(() => window.all), [1]);
  });

  it("listen refuses an illegal event name", async () => {
    const { rejected } = await call(main, 'B.listen("bad name!", () => {})');
    assert.match(rejected, /Event name must include only alphanumeric characters/);
  });

  it("no page error was raised", () => {
    assert.deepEqual([...main.errors, ...mini.errors], []);
  });
});

describe("file URLs", () => {
  it("convertFileSrc points at the file-serving route, which refuses files outside the allowed folders", async () => {
    const result = await main.page.evaluate(async () => {
      const url = window.bridgeUnderTest.convertFileSrc("/etc/hostname");
      const response = await fetch(url);
      return { url, status: response.status };
    });
    assert.deepEqual(result, { url: "/asset/%2Fetc%2Fhostname", status: 403 });
  });
});

describe("file URLs of allowed files", () => {
  it("serve the file, with byte ranges, for names with blanks, signs and any script", async () => {
    const file = path.join(program.cacheDir, "artwork", "Cover #1 & 50% ü தமிழ்.txt");
    await writeFile(file, "hello, cassette");
    const result = await main.page.evaluate(async (p) => {
      const url = window.bridgeUnderTest.convertFileSrc(p);
      const whole = await fetch(url);
      const part = await fetch(url, { headers: { Range: "bytes=7-14" } });
      return [whole.status, await whole.text(), part.status, await part.text()];
    }, file);
    assert.deepEqual(result, [200, "hello, cassette", 206, "cassette"]);
  });
});
