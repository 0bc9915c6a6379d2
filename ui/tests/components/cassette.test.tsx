// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { Cassette } from "../../src/kit/components/Cassette";
import { PALETTE } from "../../src/kit/palette";

afterEach(cleanup);

const texts = (svg: Element) => Array.from(svg.querySelectorAll("text")).map((t) => t.textContent);
const woundRadii = (svg: Element) =>
  Array.from(svg.querySelectorAll("g[clip-path] > circle")).map((c) => Number(c.getAttribute("r")));

describe("Cassette", () => {
  it("is an image named after its title and side", () => {
    render(<Cassette title="Night Drive" side="B" />);
    expect(screen.getByRole("img", { name: "Cassette: Night Drive, side B" })).toBeTruthy();
  });

  it.each([
    ["a".repeat(30), "a".repeat(30)],
    ["a".repeat(31), "a".repeat(29) + "…"],
    ["🎵".repeat(31), "🎵".repeat(29) + "…"],
  ])("shows title %j as %j", (title, shown) => {
    const { container } = render(<Cassette title={title} />);
    expect(texts(container.querySelector("svg")!)).toContain(shown);
  });

  it.each([
    ["x".repeat(44), "x".repeat(44)],
    ["x".repeat(45), "x".repeat(43) + "…"],
  ])("shows subtitle %j as %j", (subtitle, shown) => {
    const { container } = render(<Cassette title="T" subtitle={subtitle} />);
    expect(texts(container.querySelector("svg")!)).toContain(shown);
  });

  it.each([
    [-1, [46, 17]],
    [0, [46, 17]],
    [0.5, [31.5, 31.5]],
    [1, [17, 46]],
    [2, [17, 46]],
  ])("progress %d winds the reels to %j", (progress, radii) => {
    const { container } = render(<Cassette title="T" progress={progress} />);
    expect(woundRadii(container)).toEqual(radii);
  });

  it("stands the tape label where the cover would be, without artwork", () => {
    const { container, rerender } = render(<Cassette title="T" />);
    expect(texts(container)).toContain("C-60");
    expect(container.querySelector("image")).toBeNull();
    rerender(<Cassette title="T" tape="C-90" />);
    expect(texts(container)).toContain("C-90");
    rerender(<Cassette title="T" artwork="/art/c d.jpg" />);
    expect(container.querySelector("image")!.getAttribute("href")).toBe("/asset/%2Fart%2Fc%20d.jpg");
    expect(texts(container)).not.toContain("C-60");
  });

  it("turns its reels only while spinning", () => {
    const { container, rerender } = render(<Cassette title="T" />);
    const classes = () => Array.from(container.querySelectorAll(".reel")).map((g) => g.getAttribute("class"));
    expect(classes()).toEqual(["reel", "reel"]);
    rerender(<Cassette title="T" spinning />);
    expect(classes()).toEqual(["reel running", "reel running"]);
  });

  it("colours the label from the seed unless a colour is given", () => {
    const band = (c: Element) => c.querySelector("g[clip-path] rect:nth-of-type(2)")!.getAttribute("fill");
    const { container, rerender } = render(<Cassette title="T" seed={10} />);
    expect(band(container)).toBe(PALETTE[2]);
    rerender(<Cassette title="T" seed={10} color="#123456" />);
    expect(band(container)).toBe("#123456");
  });

  it("gives each instance its own gradient and clip identifiers", () => {
    const { container } = render(
      <>
        <Cassette title="One" />
        <Cassette title="Two" />
      </>,
    );
    const ids = Array.from(container.querySelectorAll("[id]")).map((e) => e.id);
    expect(ids.length).toBe(8);
    expect(new Set(ids).size).toBe(8);
    for (const el of container.querySelectorAll("[clip-path]")) {
      const ref = /url\(#(.+)\)/.exec(el.getAttribute("clip-path")!)![1];
      expect(ids).toContain(ref);
    }
  });
});
