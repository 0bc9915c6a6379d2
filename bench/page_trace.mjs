// A Chromium performance trace of a page for a few seconds, summed up as the
// page's script time: per 60 Hz frame, per animation frame, and its long tasks.
// Times are the main thread's own CPU time (a busy machine stretches the wall
// time of every task, not the work in it).

const SCRIPT = new Set([
  "FunctionCall",
  "EvaluateScript",
  "FireAnimationFrame",
  "TimerFire",
  "EventDispatch",
  "RunMicrotasks",
  "FireIdleCallback",
  "XHRReadyStateChange",
]);

async function readStream(cdp, handle) {
  let text = "";
  for (;;) {
    const chunk = await cdp.send("IO.read", { handle });
    text += chunk.base64Encoded ? Buffer.from(chunk.data, "base64").toString("utf8") : chunk.data;
    if (chunk.eof) break;
  }
  await cdp.send("IO.close", { handle });
  return text;
}

/** Traces `page` for `ms` milliseconds; returns the trace's events. */
export async function tracePage(context, page, ms) {
  const cdp = await context.newCDPSession(page);
  const done = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.start", {
    categories: "devtools.timeline,disabled-by-default-devtools.timeline",
    transferMode: "ReturnAsStream",
  });
  await new Promise((r) => setTimeout(r, ms));
  await cdp.send("Tracing.end");
  const { stream } = await done;
  const trace = JSON.parse(await readStream(cdp, stream));
  await cdp.detach();
  return Array.isArray(trace) ? trace : trace.traceEvents;
}

/**
 * The page's main thread (the renderer thread with the most script), its
 * script time as the union of script intervals, per 60 Hz frame of the traced
 * time and per animation frame fired, and its tasks over 50 ms.
 */
export function scriptSummary(events, ms) {
  const byThread = new Map();
  for (const e of events) {
    if (e.ph !== "X" || !SCRIPT.has(e.name) || typeof e.dur !== "number") continue;
    const key = `${e.pid}:${e.tid}`;
    if (!byThread.has(key)) byThread.set(key, []);
    byThread.get(key).push(e);
  }
  let main = null;
  for (const [key, list] of byThread) if (!main || list.length > byThread.get(main).length) main = key;
  const cpu = (e) => (typeof e.tdur === "number" ? e.tdur : e.dur);
  // Intervals on the thread's own clock where it has one.
  const script = (main ? byThread.get(main) : [])
    .map((e) => (typeof e.tts === "number" ? [e.tts, e.tts + cpu(e)] : [e.ts, e.ts + e.dur]))
    .sort((a, b) => a[0] - b[0]);
  let total = 0;
  let end = -Infinity;
  for (const [s, f] of script) {
    if (f <= end) continue;
    total += f - Math.max(s, end);
    end = f;
  }
  const onMain = (e) => `${e.pid}:${e.tid}` === main && e.ph === "X";
  const frames = events.filter((e) => onMain(e) && e.name === "FireAnimationFrame");
  const longTasks = events.filter((e) => onMain(e) && e.name === "RunTask" && cpu(e) > 50_000);
  const frameMs = frames.map((e) => cpu(e) / 1000);
  return {
    scriptMs: total / 1000,
    perFrame60: total / 1000 / ((ms / 1000) * 60),
    animationFrames: frames.length,
    perAnimationFrame: frameMs.length ? frameMs.reduce((a, b) => a + b, 0) / frameMs.length : 0,
    maxAnimationFrame: frameMs.length ? Math.max(...frameMs) : 0,
    longTasks: longTasks.length,
  };
}
