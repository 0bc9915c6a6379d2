import { memo, useEffect, useRef } from "react";
import { getAnalyser, insertGraphNow } from "../../audio";
import { usePlayerStore } from "../../player/player";
import { barBins, barBox, BAR_COUNT, newBars, stepBars } from "./spectrum-bars";
import type { BarState } from "./spectrum-bars";

const reducedMotion = () => typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

interface Surface {
  ctx: CanvasRenderingContext2D;
  width: number;
  height: number;
  dpr: number;
  fill: CanvasGradient;
}

function draw(s: Surface, bars: BarState): void {
  const { ctx, width, height, dpr, fill } = s;
  ctx.clearRect(0, 0, width, height);
  const baseline = height * 0.78;
  const capHeight = Math.max(2, height * 0.012);
  // One path per layer (bars, reflections, caps), each filled once.
  const bodies = new Path2D();
  const reflections = new Path2D();
  const caps = new Path2D();
  for (let i = 0; i < BAR_COUNT; i++) {
    const box = barBox(i, bars.values[i], bars.peaks[i], width, height);
    const radius = Math.min(box.width / 2, 4 * dpr);
    if (bodies.roundRect) bodies.roundRect(box.x, box.top, box.width, box.height, [radius, radius, 0, 0]);
    else bodies.rect(box.x, box.top, box.width, box.height);
    const reflection = Math.min(height - baseline - 2, 0.35 * box.height);
    if (reflection > 0) reflections.rect(box.x, baseline + 2, box.width, reflection);
    if (box.capTop !== null) caps.rect(box.x, box.capTop, box.width, capHeight);
  }
  ctx.fillStyle = fill;
  ctx.fill(bodies);
  ctx.globalAlpha = 0.18;
  ctx.fillStyle = "#eaa53c";
  ctx.fill(reflections);
  ctx.globalAlpha = 1;
  ctx.fillStyle = "#f3e9d7";
  ctx.fill(caps);
}

/**
 * The spectrum analyser under the cassette: 48 bars from 40 Hz to 16 kHz. It
 * draws on animation frames only while the window is visible, the canvas is on
 * screen and the music plays or the bars are still falling.
 */
export const Spectrum = memo(function Spectrum({ className }: { className?: string }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const playing = usePlayerStore((s) => s.isPlaying);

  useEffect(() => {
    insertGraphNow();
  }, []);

  useEffect(() => {
    const el = canvas.current;
    const ctx = el?.getContext("2d");
    if (!el || !ctx) return;
    const bars = newBars();
    let surface: Surface | null = null;
    let data: Uint8Array<ArrayBuffer> | null = null;
    let bins: Array<[number, number]> = [];
    let binsKey = "";
    let frame = 0;
    let onScreen = true;

    const resize = () => {
      const dpr = window.devicePixelRatio || 1;
      const width = Math.round(el.clientWidth * dpr);
      const height = Math.round(el.clientHeight * dpr);
      if (surface && surface.width === width && surface.height === height) return;
      el.width = width;
      el.height = height;
      const fill = ctx.createLinearGradient(0, height * 0.78, 0, 0);
      fill.addColorStop(0, "#eaa53c");
      fill.addColorStop(0.65, "#f0c36a");
      fill.addColorStop(1, "#f3e9d7");
      surface = { ctx, width, height, dpr, fill };
      draw(surface, bars);
    };

    const visible = () => onScreen && document.visibilityState !== "hidden";

    const tick = () => {
      frame = 0;
      const analyser = getAnalyser();
      let frequencies: Uint8Array | null = null;
      if (analyser && playing && !reducedMotion()) {
        const key = `${analyser.context.sampleRate}/${analyser.fftSize}`;
        if (key !== binsKey) {
          binsKey = key;
          bins = barBins(analyser.context.sampleRate, analyser.fftSize);
          data = new Uint8Array(analyser.frequencyBinCount);
        }
        analyser.getByteFrequencyData(data!);
        frequencies = data;
      }
      const active = stepBars(bars, frequencies, bins);
      if (surface) draw(surface, bars);
      if ((active || playing) && visible()) frame = requestAnimationFrame(tick);
    };
    const start = () => {
      if (frame === 0 && visible()) frame = requestAnimationFrame(tick);
    };
    const stop = () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      frame = 0;
    };
    const onVisibility = () => (visible() ? start() : stop());

    resize();
    const sizes = typeof ResizeObserver !== "undefined" ? new ResizeObserver(resize) : null;
    sizes?.observe(el);
    const sight =
      typeof IntersectionObserver !== "undefined"
        ? new IntersectionObserver((entries) => {
            onScreen = entries[entries.length - 1].isIntersecting;
            onVisibility();
          })
        : null;
    sight?.observe(el);
    document.addEventListener("visibilitychange", onVisibility);
    start();
    return () => {
      stop();
      sizes?.disconnect();
      sight?.disconnect();
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [playing]);

  return <canvas ref={canvas} aria-hidden="true" className={className} />;
});
