// The program against the 100,000-song synthetic library (its 201 playlists
// hold one of 10,000 entries), without a page: how long the longest list's
// answer takes on its first open after start (to its first byte and to its
// last), on the opens after, and on an open after a play (which changes a
// song of it: read afresh). Each start opens it once the start-up reads have
// had `--settle` milliseconds (a user's first click), then again, then right
// after a play, then a second after another play (as a user comes back to it).
//   node bench/playlist_bench.mjs [--starts N] [--settle MS]
//   (ORVANTA_BIN, MAKE_LIBRARY_BIN choose the programs; ORVANTA_BENCH_DATA
//   keeps the written library in that folder and reuses it)
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { rm, mkdtemp } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { MAKE_LIBRARY, askOnSocket, percentile, startHeadless } from "./headless_program.mjs";

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const i = argv.indexOf(name);
  return i >= 0 ? argv[i + 1] : fallback;
};
const starts = Number(option("--starts", 7));
const settle = Number(option("--settle", 1500));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One ask on a plain socket: the times its first byte and its whole answer
// arrived after the ask was sent, and the answer's bytes.
const ask = async (url, key, name, args) => {
  const { sent, first, at, bytes } = await askOnSocket(url, key, name, args);
  return { first: first - sent, all: at - sent, text: bytes };
};

const home = await mkdtemp(path.join(tmpdir(), "orvanta-playlistbench-"));
const dataHome = process.env.ORVANTA_BENCH_DATA || path.join(home, "data");
try {
  if (!existsSync(path.join(dataHome, "com.brenmoor.orvanta", "library.db"))) {
    const t0 = Date.now();
    execFileSync(MAKE_LIBRARY, ["--user-data", dataHome], { stdio: ["ignore", "ignore", "inherit"] });
    console.log(`library: 100,000 songs with their plays and playlists written in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  }
  const firstByte = [], firstWhole = [], laterByte = [], laterWhole = [], playedByte = [], playedWhole = [];
  const backByte = [], backWhole = [];
  let size = 0;
  for (let i = 0; i < starts; i++) {
    const { child, ready } = await startHeadless({ dataHome, home });
    const u = new URL(await ready);
    const key = u.searchParams.get("key");
    await sleep(settle);
    const lists = JSON.parse((await ask(u.origin, key, "playlists", {})).text);
    const longest = lists.filter((p) => p.kind !== "smart").sort((a, b) => b.songCount - a.songCount)[0];
    if (!longest || longest.songCount < 100) {
      throw new Error(
        `${dataHome} holds no long playlist (its longest has ${longest ? longest.songCount : 0} songs): ` +
          "remove it, or point ORVANTA_BENCH_DATA at a folder that `make_library_bench --user-data` wrote",
      );
    }
    const first = await ask(u.origin, key, "playlist", { id: longest.id });
    const later = await ask(u.origin, key, "playlist", { id: longest.id });
    if (!first.text.equals(later.text)) throw new Error("the second answer differs from the first");
    size = first.text.length;
    await ask(u.origin, key, "played", { songId: JSON.parse(first.text).songs[i].id });
    const played = await ask(u.origin, key, "playlist", { id: longest.id });
    playedByte.push(played.first);
    playedWhole.push(played.all);
    await ask(u.origin, key, "played", { songId: JSON.parse(first.text).songs[i + 1].id });
    await sleep(1000);
    const back = await ask(u.origin, key, "playlist", { id: longest.id });
    backByte.push(back.first);
    backWhole.push(back.all);
    firstByte.push(first.first);
    firstWhole.push(first.all);
    laterByte.push(later.first);
    laterWhole.push(later.all);
    child.kill("SIGTERM");
    await new Promise((r) => child.once("exit", r));
  }
  const row = (label, v) =>
    console.log(`${label.padEnd(36)} p50 ${percentile(v, 50).toFixed(1).padStart(7)} ms   max ${Math.max(...v).toFixed(1).padStart(7)} ms`);
  console.log(`${starts} starts, the longest list's answer ${(size / 1e6).toFixed(2)} MB`);
  row("first open: first byte", firstByte);
  row("first open: whole answer", firstWhole);
  row("later open: first byte", laterByte);
  row("later open: whole answer", laterWhole);
  row("open after a play: first byte", playedByte);
  row("open after a play: whole answer", playedWhole);
  row("open a second after a play: first byte", backByte);
  row("open a second after a play: whole", backWhole);
} finally {
  await rm(home, { recursive: true, force: true });
}
