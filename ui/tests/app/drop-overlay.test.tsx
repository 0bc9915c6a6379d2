// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

type Handler = (e: { payload: unknown }) => void;
const handlers = new Map<string, Handler>();
vi.mock("../../src/shared", () => ({
  listen: vi.fn(async (event: string, handler: Handler) => {
    handlers.set(event, handler);
    return () => handlers.delete(event);
  }),
}));

import { DropOverlay } from "../../src/app/DropOverlay";

afterEach(() => {
  cleanup();
  handlers.clear();
});

const fire = (event: string, payload: unknown) => act(() => handlers.get(event)?.({ payload }));

describe("the folder drop overlay", () => {
  it("listens to this program's own drop events and passes on only text paths", async () => {
    const onDropPaths = vi.fn();
    render(<DropOverlay label="Drop folders here" onDropPaths={onDropPaths} />);
    await act(async () => {});
    expect([...handlers.keys()].sort()).toEqual([
      "orvanta://drop",
      "orvanta://drop-enter",
      "orvanta://drop-leave",
      "orvanta://drop-over",
    ]);

    fire("orvanta://drop-enter", { paths: [], position: { x: 1, y: 2 } });
    expect(screen.getByText("Drop folders here")).toBeTruthy();
    fire("orvanta://drop-leave", null);
    expect(screen.queryByText("Drop folders here")).toBeNull();

    fire("orvanta://drop-over", { position: { x: 1, y: 2 } });
    fire("orvanta://drop", { paths: ["/music/a", 7, null, "/music/b"] });
    expect(screen.queryByText("Drop folders here")).toBeNull();
    expect(onDropPaths).toHaveBeenCalledWith(["/music/a", "/music/b"]);
  });

  it("calls nothing for a drop without paths", async () => {
    const onDropPaths = vi.fn();
    render(<DropOverlay label="Drop" onDropPaths={onDropPaths} />);
    await act(async () => {});
    fire("orvanta://drop", { paths: [] });
    fire("orvanta://drop", null);
    expect(onDropPaths).not.toHaveBeenCalled();
  });

  it("releases its subscriptions when removed", async () => {
    const { unmount } = render(<DropOverlay label="Drop" onDropPaths={() => {}} />);
    await act(async () => {});
    unmount();
    expect(handlers.size).toBe(0);
  });
});
