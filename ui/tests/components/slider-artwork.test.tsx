// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Artwork, artworkInitial } from "../../src/kit/components/Artwork";
import { Slider, sliderValueAt } from "../../src/kit/components/Slider";

afterEach(cleanup);

// jsdom has no PointerEvent: a mouse event with a pointer id carries clientX.
if (!("PointerEvent" in window)) {
  class PointerEventStandIn extends MouseEvent {
    pointerId: number;
    constructor(type: string, init: PointerEventInit = {}) {
      super(type, init);
      this.pointerId = init.pointerId ?? 0;
    }
  }
  Object.assign(window, { PointerEvent: PointerEventStandIn });
}

// jsdom lays nothing out: give the bar a box 200 pixels wide at x = 100.
function layOut(el: Element) {
  el.getBoundingClientRect = () => ({ left: 100, width: 200, top: 0, height: 16, right: 300, bottom: 16, x: 100, y: 0, toJSON() {} });
}

describe("Slider", () => {
  it.each([
    [50, 100, 200, 60, 0],
    [100, 100, 200, 60, 0],
    [200, 100, 200, 60, 30],
    [300, 100, 200, 60, 60],
    [900, 100, 200, 60, 60],
    [150, 100, 0, 60, 0],
  ])("x %d over a bar at %d, %d wide, max %d -> %d", (x, left, width, max, value) => {
    expect(sliderValueAt(x, left, width, max)).toBe(value);
  });

  it("shows the drag value while dragging and snaps back to value on release", () => {
    const onChange = vi.fn();
    const onCommit = vi.fn();
    const { rerender } = render(<Slider label="Seek" value={10} max={100} onChange={onChange} onCommit={onCommit} />);
    const slider = screen.getByRole("slider", { name: "Seek" });
    layOut(slider);
    fireEvent.pointerDown(slider, { clientX: 150, pointerId: 1 });
    expect(onChange).toHaveBeenLastCalledWith(25);
    expect(slider.getAttribute("aria-valuenow")).toBe("25");
    rerender(<Slider label="Seek" value={12} max={100} onChange={onChange} onCommit={onCommit} />);
    expect(slider.getAttribute("aria-valuenow")).toBe("25");
    fireEvent.pointerMove(slider, { clientX: 250, pointerId: 1 });
    expect(onChange).toHaveBeenLastCalledWith(75);
    fireEvent.pointerUp(slider, { clientX: 260, pointerId: 1 });
    expect(onCommit).toHaveBeenCalledExactlyOnceWith(80);
    expect(slider.getAttribute("aria-valuenow")).toBe("12");
  });

  it("ignores moves and releases outside a drag", () => {
    const onChange = vi.fn();
    const onCommit = vi.fn();
    render(<Slider label="Volume" value={0.5} max={1} onChange={onChange} onCommit={onCommit} />);
    const slider = screen.getByRole("slider");
    layOut(slider);
    fireEvent.pointerMove(slider, { clientX: 150 });
    fireEvent.pointerUp(slider, { clientX: 150 });
    expect(onChange).not.toHaveBeenCalled();
    expect(onCommit).not.toHaveBeenCalled();
  });

  it("with max 0 cannot be dragged and shows an empty bar at half opacity", () => {
    const onChange = vi.fn();
    const { container } = render(<Slider label="Seek" value={30} max={0} onChange={onChange} />);
    const slider = screen.getByRole("slider");
    layOut(slider);
    fireEvent.pointerDown(slider, { clientX: 200 });
    expect(onChange).not.toHaveBeenCalled();
    expect(slider.className).toContain("opacity-50");
    expect((container.querySelector(".bg-cream") as HTMLElement).style.width).toBe("0%");
  });
});

describe("Artwork", () => {
  it.each([
    [undefined, "♪"],
    [null, "♪"],
    ["", "♪"],
    ["   ", "♪"],
    ["  abba", "A"],
    ["ébène", "É"],
    ["தமிழ்", "த"],
    ["🎸 Band", "🎸"],
  ])("name %j gives the letter %j", (name, letter) => {
    expect(artworkInitial(name)).toBe(letter);
  });

  it("shows the picture, falls back to the tile when it fails, and tries a new path again", () => {
    const { container, rerender } = render(<Artwork path="/covers/a.jpg" name="Abba" seed={1} />);
    const img = container.querySelector("img")!;
    expect(img.getAttribute("src")).toBe("/asset/%2Fcovers%2Fa.jpg");
    expect(img.getAttribute("alt")).toBe("");
    fireEvent.error(img);
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toBe("A");
    rerender(<Artwork path="/covers/b.jpg" name="Abba" seed={1} />);
    expect(container.querySelector("img")!.getAttribute("src")).toBe("/asset/%2Fcovers%2Fb.jpg");
  });

  it("shows the tile without a path", () => {
    const { container } = render(<Artwork name="zed" seed={3} />);
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toBe("Z");
    expect((container.firstChild as HTMLElement).style.background).toContain("linear-gradient");
  });
});
