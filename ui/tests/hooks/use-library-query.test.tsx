// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => []) }));

import { useLibraryQuery } from "../../src/hooks/use-library-query";
import { useAppStore } from "../../src/stores/app-store";

interface Pending {
  arg: string;
  resolve: (v: string) => void;
  reject: (e: unknown) => void;
}

let pending: Pending[];
const fetcher = (arg: string) =>
  new Promise<string>((resolve, reject) => {
    pending.push({ arg, resolve, reject });
  });

let seen: (string | undefined)[];
let reloadFn: () => void;
function View({ arg }: { arg: string }) {
  const { data, reload } = useLibraryQuery(fetcher, [arg]);
  seen.push(data);
  reloadFn = reload;
  return <div>{data ?? "loading"}</div>;
}

const initial = useAppStore.getState();
beforeEach(() => {
  pending = [];
  seen = [];
  useAppStore.setState(initial, true);
});
afterEach(cleanup);

const answer = async (i: number, value: string) => {
  await act(async () => pending[i].resolve(value));
};

describe("useLibraryQuery", () => {
  it("clears the data when the arguments change", async () => {
    const { rerender, container } = render(<View arg="a" />);
    await answer(0, "A");
    expect(container.textContent).toBe("A");
    rerender(<View arg="b" />);
    expect(container.textContent).toBe("loading");
    expect(pending.map((p) => p.arg)).toEqual(["a", "b"]);
    await answer(1, "B");
    expect(container.textContent).toBe("B");
  });

  it("keeps the data on a library change and on reload until the new answer", async () => {
    const { container } = render(<View arg="a" />);
    await answer(0, "A1");
    act(() => useAppStore.setState({ libraryVersion: 1 }));
    expect(pending).toHaveLength(2);
    expect(container.textContent).toBe("A1");
    await answer(1, "A2");
    expect(container.textContent).toBe("A2");
    act(() => reloadFn());
    expect(pending).toHaveLength(3);
    expect(container.textContent).toBe("A2");
    await answer(2, "A3");
    expect(container.textContent).toBe("A3");
  });

  it("drops an answer that arrives after the hook ran again", async () => {
    const { rerender, container } = render(<View arg="a" />);
    rerender(<View arg="b" />);
    await answer(1, "B");
    await answer(0, "late A");
    expect(container.textContent).toBe("B");
  });

  it("drops an answer after the view closed, and shows a failure as an error toast", async () => {
    const { unmount } = render(<View arg="a" />);
    unmount();
    await answer(0, "A");
    expect(seen.filter((d) => d !== undefined)).toEqual([]);

    const { container } = render(<View arg="x" />);
    await answer(1, "X");
    act(() => useAppStore.setState({ libraryVersion: 5 }));
    await act(async () => pending[2].reject("Database is locked"));
    expect(container.textContent).toBe("X");
    expect(useAppStore.getState().toasts.map((t) => [t.text, t.kind])).toEqual([["Database is locked", "error"]]);
  });
});
