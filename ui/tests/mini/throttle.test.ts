import { describe, expect, it } from "vitest";
import { makeThrottle } from "../../src/player/throttle";

// A hand-driven clock: timers fire only when the test moves time on.
function clock() {
  let t = 0;
  let timers: { at: number; fn: () => void; id: number }[] = [];
  let next = 1;
  return {
    now: () => t,
    timers: {
      set: ((fn: () => void, ms: number) => {
        const id = next++;
        timers.push({ at: t + ms, fn, id });
        return id;
      }) as unknown as typeof setTimeout,
      clear: ((id: number) => {
        timers = timers.filter((x) => x.id !== id);
      }) as unknown as typeof clearTimeout,
    },
    advance(ms: number) {
      t += ms;
      const due = timers.filter((x) => x.at <= t);
      timers = timers.filter((x) => x.at > t);
      due.forEach((x) => x.fn());
    },
  };
}

describe("player-state throttle", () => {
  it("sends the latest held change when the interval ends", () => {
    const c = clock();
    const sent: number[] = [];
    const th = makeThrottle<number>((v) => sent.push(v), 500, c.now, c.timers);
    th.offer(() => 1, false);
    c.advance(100);
    th.offer(() => 2, false);
    c.advance(100);
    th.offer(() => 3, false);
    expect(sent).toEqual([1]);
    c.advance(300);
    expect(sent).toEqual([1, 3]);
    c.advance(1000);
    expect(sent).toEqual([1, 3]);
  });

  it("sends urgent changes at once and drops what was held", () => {
    const c = clock();
    const sent: number[] = [];
    const th = makeThrottle<number>((v) => sent.push(v), 500, c.now, c.timers);
    th.offer(() => 1, false);
    c.advance(10);
    th.offer(() => 2, false);
    th.offer(() => 3, true);
    c.advance(1000);
    expect(sent).toEqual([1, 3]);
  });

  it("a seek while paused inside the interval still arrives", () => {
    const c = clock();
    let position = 0;
    const sent: number[] = [];
    const th = makeThrottle<number>((v) => sent.push(v), 500, c.now, c.timers);
    th.offer(() => position, true);
    c.advance(200);
    position = 42;
    th.offer(() => position, false);
    c.advance(300);
    expect(sent).toEqual([0, 42]);
  });
});
