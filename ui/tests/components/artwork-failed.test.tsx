// @vitest-environment jsdom
import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { Artwork, artworkFailed, forgetFailedArtwork } from "../../src/kit/components/Artwork";

afterEach(() => {
  cleanup();
  forgetFailedArtwork();
});

describe("Artwork's failed pictures", () => {
  it("draws the tile at once for a path that failed before, in any later artwork", () => {
    const first = render(<Artwork path="/covers/gone.jpg" name="Gone" seed={2} />);
    expect(artworkFailed("/covers/gone.jpg")).toBe(false);
    fireEvent.error(first.container.querySelector("img")!);
    expect(artworkFailed("/covers/gone.jpg")).toBe(true);
    first.unmount();

    const again = render(<Artwork path="/covers/gone.jpg" name="Gone" seed={2} />);
    expect(again.container.querySelector("img")).toBeNull();
    expect(again.container.textContent).toBe("G");
  });

  it("still asks for other paths, and for a failed one once forgotten", () => {
    const { container, rerender } = render(<Artwork path="/covers/x.jpg" name="X" />);
    fireEvent.error(container.querySelector("img")!);
    rerender(<Artwork path="/covers/y.jpg" name="X" />);
    expect(container.querySelector("img")!.getAttribute("src")).toBe("/asset/%2Fcovers%2Fy.jpg");
    rerender(<Artwork path="/covers/x.jpg" name="X" />);
    expect(container.querySelector("img")).toBeNull();
    forgetFailedArtwork();
    rerender(<Artwork path="/covers/y.jpg" name="X" />);
    rerender(<Artwork path="/covers/x.jpg" name="X" />);
    expect(container.querySelector("img")!.getAttribute("src")).toBe("/asset/%2Fcovers%2Fx.jpg");
  });
});
