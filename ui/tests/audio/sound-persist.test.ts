import { describe, expect, it } from "vitest";
import { soundFrom } from "../../src/audio/sound-persist";

describe("saved sound settings", () => {
  it("falls back to defaults for a missing or broken entry", () => {
    for (const stored of [null, "text", [1], { bands: [1, 2] }]) {
      const s = soundFrom(stored);
      expect(s.enabled).toBe(false);
      expect(s.bands).toEqual(Array(10).fill(0));
      expect(s.presetId).toBe("flat");
      expect(s.effects.presetId).toBe("off");
      expect(s.surround).toEqual({ off: false, presetId: "music", center: -3, surround: -6, lfe: 0, rearDelayMs: 12, order: "auto" });
    }
  });

  it("keeps a stored null preset and overlays effects and surround", () => {
    const s = soundFrom({ enabled: true, presetId: null, effects: { mode: "echo", mix: 50 }, surround: { center: 0, orderV: 2 }, future: 1 });
    expect(s.enabled).toBe(true);
    expect(s.presetId).toBeNull();
    expect(s.effects).toMatchObject({ mode: "echo", mix: 50, timeMs: 330, presetId: "off" });
    expect(s.surround.center).toBe(0);
  });

  it.each([
    [{ order: "standard" }, "auto"],
    [{ order: "standard", orderV: 2 }, "standard"],
    [{ order: "swapped" }, "swapped"],
  ])("reads speaker order %j as %s", (surround, order) => {
    expect(soundFrom({ surround }).surround.order).toBe(order);
  });
});
