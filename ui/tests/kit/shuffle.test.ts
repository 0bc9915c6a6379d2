import { afterEach, describe, expect, it, vi } from "vitest";
import { shuffle } from "../../src/kit/shuffle";

afterEach(() => vi.restoreAllMocks());

describe("shuffle", () => {
  it.each([[[]], [[1]], [[1, 2]], [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]]])("keeps every element of %j", (list) => {
    const copy = [...list];
    const out = shuffle(list);
    expect(out).not.toBe(list);
    expect(list).toEqual(copy);
    expect([...out].sort((a, b) => a - b)).toEqual(copy);
  });

  it.each([
    // Math.random values for i = 3, 2, 1; j = floor(r * (i + 1)).
    [[0, 0, 0], ["b", "c", "d", "a"]],
    [[0.99, 0.99, 0.99], ["a", "b", "c", "d"]],
    [[0.5, 0.5, 0.5], ["a", "d", "b", "c"]],
  ])("swaps i with floor(random * (i + 1)) from the end, randoms %j", (randoms, expected) => {
    const queue = [...randoms];
    vi.spyOn(Math, "random").mockImplementation(() => queue.shift()!);
    expect(shuffle(["a", "b", "c", "d"])).toEqual(expected);
  });

  it("reaches every order of three elements", () => {
    const seen = new Set<string>();
    for (let i = 0; i < 500 && seen.size < 6; i++) seen.add(shuffle([1, 2, 3]).join(""));
    expect(seen.size).toBe(6);
  });
});
