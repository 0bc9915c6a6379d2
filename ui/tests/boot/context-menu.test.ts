// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { blockContextMenuOutsideTextFields } from "../../src/boot/context-menu";

blockContextMenuOutsideTextFields(window);

function rightClick(el: Element): boolean {
  const e = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
  el.dispatchEvent(e);
  return e.defaultPrevented;
}

describe("context menu", () => {
  document.body.innerHTML = `
    <ul><li id="item"><span id="inner">Song</span></li></ul>
    <button id="button">Play</button><img id="image" alt="">
    <label><input id="input"></label><textarea id="area"></textarea>`;

  it.each([
    ["a list item", "inner", true],
    ["a button", "button", true],
    ["an image", "image", true],
    ["the body", "", true],
    ["a text field", "input", false],
    ["a text area", "area", false],
  ])("on %s: web view menu blocked = %s", (_what, id, blocked) => {
    const el = id ? document.getElementById(id)! : document.body;
    expect(rightClick(el)).toBe(blocked);
  });
});
