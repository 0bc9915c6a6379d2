// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Button } from "../../src/kit/components/Button";
import { IconButton } from "../../src/kit/components/IconButton";
import { PageHeader } from "../../src/kit/components/PageHeader";
import { Select } from "../../src/kit/components/Select";
import { cx } from "../../src/kit/cx";

afterEach(cleanup);

describe("cx", () => {
  it.each([
    [["a", "b"], "a b"],
    [["a", false, null, undefined, 0, "", "b"], "a b"],
    [[], ""],
  ])("%j -> %j", (names, text) => {
    expect(cx(...(names as Parameters<typeof cx>))).toBe(text);
  });
});

describe("Button", () => {
  it.each(["primary", "outline", "ghost", "danger"] as const)("variant %s is styled, not passed to the element", (variant) => {
    render(
      <Button variant={variant} className="extra" data-x="1">
        Go
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Go" });
    expect(button.hasAttribute("variant")).toBe(false);
    expect(button.getAttribute("data-x")).toBe("1");
    expect(button.className).toContain("extra");
    expect(button.getAttribute("type")).toBe("button");
  });

  it("passes clicks through and is inert when disabled", () => {
    const onClick = vi.fn();
    const { rerender } = render(<Button onClick={onClick}>Go</Button>);
    fireEvent.click(screen.getByRole("button"));
    expect(onClick).toHaveBeenCalledTimes(1);
    rerender(
      <Button onClick={onClick} disabled>
        Go
      </Button>,
    );
    fireEvent.click(screen.getByRole("button"));
    expect(onClick).toHaveBeenCalledTimes(1);
  });
});

describe("IconButton", () => {
  it("uses its label as tooltip and accessible name; active turns it amber", () => {
    const { rerender } = render(<IconButton label="Shuffle">*</IconButton>);
    const button = screen.getByRole("button", { name: "Shuffle" });
    expect(button.getAttribute("title")).toBe("Shuffle");
    expect(button.className).not.toContain("text-amber");
    rerender(
      <IconButton label="Shuffle" active>
        *
      </IconButton>,
    );
    expect(screen.getByRole("button", { name: "Shuffle" }).className).toContain("text-amber");
  });
});

describe("Select", () => {
  it("lists the options in order and reports the chosen value", () => {
    const onChange = vi.fn();
    const options = [
      { value: "title", label: "Title" },
      { value: "artist", label: "Artist" },
      { value: "added", label: "Date added" },
    ];
    render(<Select label="Sort by" value="title" onChange={onChange} options={options} />);
    const select = screen.getByRole("combobox", { name: "Sort by" }) as HTMLSelectElement;
    expect(Array.from(select.options, (o) => o.textContent)).toEqual(["Title", "Artist", "Date added"]);
    fireEvent.change(select, { target: { value: "added" } });
    expect(onChange).toHaveBeenCalledExactlyOnceWith("added");
  });
});

describe("PageHeader", () => {
  it("shows the title as the level-one heading and leaves out absent parts", () => {
    const { container } = render(<PageHeader title="Albums" />);
    expect(screen.getByRole("heading", { level: 1, name: "Albums" })).toBeTruthy();
    expect(container.textContent).toBe("Albums");
  });

  it("shows eyebrow, meta and actions", () => {
    render(<PageHeader eyebrow="Playlist" title="Road" meta="12 songs" actions={<button>Play</button>} />);
    expect(screen.getByText("Playlist")).toBeTruthy();
    expect(screen.getByText("12 songs")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Play" })).toBeTruthy();
  });
});
