import { describe, expect, it } from "vitest";
import { activeLine, parseLrc } from "../../src/pages/now-playing/lrc";

const t = (time: number | null, text: string) => ({ time, text });

describe("parseLrc", () => {
  it.each([
    ["a fraction of two digits", "[00:12.50]Hello", true, [t(12.5, "Hello")]],
    ["a fraction of one digit", "[00:12.5]Hello", true, [t(12.5, "Hello")]],
    ["a fraction of three digits", "[00:12.500]Hello", true, [t(12.5, "Hello")]],
    ["a fraction after a colon", "[00:12:25]Hello", true, [t(12.25, "Hello")]],
    ["no fraction, one-digit seconds", "[1:5]Hi", true, [t(65, "Hi")]],
    ["minutes above 59", "[125:00.00]Late", true, [t(7500, "Late")]],
    ["several time tags on one line", "[01:02][01:30]Chorus", true, [t(62, "Chorus"), t(90, "Chorus")]],
    ["tags in the middle of the text", "[00:01]Hey [00:03]you", true, [t(1, "Hey you"), t(3, "Hey you")]],
    ["lines sorted by time, equal times in order", "[00:05]b\n[00:01]a\n[00:05]c", true, [t(1, "a"), t(5, "b"), t(5, "c")]],
    ["a positive offset moves lines earlier, not below 0", "[offset:500]\n[00:00.20]a\n[00:02.00]b", true, [t(0, "a"), t(1.5, "b")]],
    ["a negative offset moves lines later", "[offset:-1000]\n[00:02.00]b", true, [t(3, "b")]],
    ["an offset with a plus sign and blanks", "[ offset : +250 ]\n[00:01.00]b", true, [t(0.75, "b")]],
    ["an offset that is no number counts 0", "[offset:soon]\n[00:01.00]b", true, [t(1, "b")]],
    ["metadata lines never show", "[ti:Song]\n[AR:Someone]\n[length: 03:20]\n[00:01]x", true, [t(1, "x")]],
    ["untimed lines drop out of synced lyrics", "Intro text\n[00:01]x\nplain", true, [t(1, "x")]],
    ["an empty timed line is kept", "[00:01]\n[00:02]x", true, [t(1, ""), t(2, "x")]],
    ["Windows line ends", "[00:01]a\r\n[00:02]b\r\n", true, [t(1, "a"), t(2, "b")]],
    ["a byte-order mark", "\uFEFF[ti:x]\r\n[00:01]a", true, [t(1, "a")]],
    ["a malformed tag stays text", "[1234:00]Hello\n[00:1x]World", false, [t(null, "[1234:00]Hello"), t(null, "[00:1x]World")]],
    ["an unknown tag stays text", "[id:abc]\nWords", false, [t(null, "[id:abc]"), t(null, "Words")]],
    ["plain lyrics lose blank lines at start and end", "\n\n  \nOne\n\nTwo\n\n", false, [t(null, "One"), t(null, ""), t(null, "Two")]],
    ["plain lyrics with metadata", "[ar:Someone]\nOne", false, [t(null, "One")]],
    ["nothing", "", false, []],
    ["metadata only", "[ti:Song]\n[ar:Someone]", false, []],
  ])("%s", (_name, text, synced, lines) => {
    expect(parseLrc(text)).toEqual({ synced, lines });
  });
});

describe("activeLine", () => {
  const lines = parseLrc("[00:01]a\n[00:03]b\n[00:03]c\n[00:07.5]d").lines;
  it.each([
    [0, -1],
    [0.999, -1],
    [1, 0],
    [2.9, 0],
    [3, 2],
    [7.49, 2],
    [7.5, 3],
    [600, 3],
  ])("at %d s", (position, index) => {
    expect(activeLine(lines, position)).toBe(index);
  });

  it("no lines, no active line", () => {
    expect(activeLine([], 5)).toBe(-1);
  });
});
