// The program against the 100,000-song synthetic library, without a page: how
// long after the ready line the first commands are answered (the page's first
// asks: the song list by title, the album grid), and the program's memory idle
// and after browsing every view. (Rescans are measured by scan_bench.)
//   node bench/startup_bench.mjs [--starts N]
//   (ORVANTA_BIN, MAKE_LIBRARY_BIN choose the programs; ORVANTA_BENCH_DATA
//   keeps the written library in that folder and reuses it)
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { MAKE_LIBRARY, askOnSocket, percentile, startHeadless } from "./headless_program.mjs";

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const i = argv.indexOf(name);
  return i >= 0 ? Number(argv[i + 1]) : fallback;
};
const starts = option("--starts", 7);

const home = await mkdtemp(path.join(tmpdir(), "orvanta-startbench-"));
const dataHome = process.env.ORVANTA_BENCH_DATA || path.join(home, "data");

const statusMb = (pid, field) => {
  const m = new RegExp(`${field}:\\s+(\\d+) kB`).exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return m ? Number(m[1]) / 1024 : NaN;
};
const rssMb = (pid) => statusMb(pid, "VmRSS");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function start() {
  const t0 = performance.now();
  const { child, ready: launched } = await startHeadless({ dataHome, home });
  const url = await launched;
  const ready = performance.now() - t0;
  const u = new URL(url);
  const key = u.searchParams.get("key");
  const invoke = async (name, args = {}) => {
    const res = await fetch(`${u.origin}/invoke/${name}`, {
      method: "POST",
      headers: { Authorization: `Bearer ${key}`, "Content-Type": "application/json" },
      body: JSON.stringify(args),
    });
    const body = await res.json();
    if (!res.ok) throw new Error(`${name}: ${JSON.stringify(body)}`);
    return body;
  };
  // The first asks, on a plain socket: the time the whole answer had arrived,
  // and its text.
  const firstAsk = async (name, args) => {
    const { at, bytes } = await askOnSocket(url, key, name, args);
    return { at, text: bytes.toString() };
  };
  const stop = async () => {
    child.kill("SIGTERM");
    await new Promise((r) => child.once("exit", r));
  };
  return { child, ready, invoke, firstAsk, stop };
}

// Node loads its HTTP client on the first fetch (over 100 ms on a busy
// machine): loaded here, so that the times below are the program's.
await (await fetch("data:,")).text();

try {
  if (!existsSync(path.join(dataHome, "com.brenmoor.orvanta", "library.db"))) {
    const t0 = Date.now();
    execFileSync(MAKE_LIBRARY, [dataHome], { stdio: ["ignore", "ignore", "inherit"] });
    console.log(`library: 100,000 songs written in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  }

  // The first asks right after the ready line, as the page makes them.
  // The first start after the library was written finds no album grid kept
  // from an earlier run and computes it; the later ones read it back.
  const readyTimes = [], firstSongs = [], firstAlbums = [], albumsParsed = [], bothAnswered = [];
  for (let i = 0; i < starts; i++) {
    const p = await start();
    const t = performance.now();
    const [songs, albums] = await Promise.all([
      p.firstAsk("list_songs", { sort: "title", desc: false, offset: 0, limit: 200 }),
      p.firstAsk("albums", { sort: "name" }),
    ]);
    const s = songs.at - t, a = albums.at - t;
    if (JSON.parse(songs.text).length !== 200) throw new Error("list_songs: not a page of 200 songs");
    const parsed = JSON.parse(albums.text).length ? performance.now() - t : NaN;
    readyTimes.push(p.ready);
    firstSongs.push(s);
    firstAlbums.push(a);
    albumsParsed.push(parsed);
    bothAnswered.push(Math.max(s, a));
    await p.stop();
  }
  const row = (label, v) =>
    console.log(`${label.padEnd(44)} p50 ${percentile(v, 50).toFixed(1).padStart(7)} ms   max ${Math.max(...v).toFixed(1).padStart(7)} ms`);
  console.log(`${starts} starts`);
  row("ready line after spawn", readyTimes);
  row("first list_songs after the ready line", firstSongs);
  row("first albums after the ready line", firstAlbums);
  row("both answered after the ready line", bothAnswered);
  row("first albums parsed by the bench", albumsParsed);

  // Memory: idle, then after every view.
  const p = await start();
  await sleep(2000);
  console.log(`memory idle (after start-up settles)            ${rssMb(p.child.pid).toFixed(0)} MB`);
  const browse = async () => {
    for (const sort of ["title", "artist", "album", "date_added", "play_count", "duration", "year"])
      await p.invoke("list_songs", { sort, desc: false, offset: 0, limit: 200 });
    for (const sort of ["name", "artist", "recent", "year"]) await p.invoke("albums", { sort });
    await p.invoke("artists");
    await p.invoke("composers");
    await p.invoke("folder", { path: null });
    await p.invoke("find_duplicates");
    await p.invoke("search_library", { query: "a" });
    await p.invoke("search_library", { query: "night" });
    await p.invoke("playlists");
    for (const period of ["month", "year", "all"]) await p.invoke("listening_stats", { period });
    await sleep(500);
  };
  await browse();
  console.log(`memory after every view                         ${rssMb(p.child.pid).toFixed(0)} MB`);
  // Every view again after a play (the listening counts move): what the reads
  // computed again add.
  await p.invoke("played", { songId: 1 });
  await browse();
  console.log(`memory after every view again, after a play     ${rssMb(p.child.pid).toFixed(0)} MB`);
  console.log(`memory peak                                     ${statusMb(p.child.pid, "VmHWM").toFixed(0)} MB`);
  await p.stop();
} finally {
  if (!process.env.ORVANTA_BENCH_DATA) await rm(home, { recursive: true, force: true });
}
