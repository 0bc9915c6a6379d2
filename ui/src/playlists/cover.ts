// The mixtape cover picture's geometry, its file name and the PNG rendering.

/** A text of at most n characters stays; a longer one keeps n - 1 and ends in "…". */
export function clipText(text: string, n: number): string {
  const chars = Array.from(text);
  return chars.length <= n ? text : chars.slice(0, n - 1).join("") + "…";
}

export const COVER_WIDTH = 1000;
export const COVER_ROW = 34;

/** Where the track lists start and how tall the picture is. */
export function coverGeometry(sideA: number, sideB: number, hasNote: boolean): { base: number; height: number; rows: number } {
  const rows = Math.max(sideA, sideB, 1);
  const base = hasNote ? 640 : 590;
  return { base, rows, height: base + rows * COVER_ROW + 110 };
}

/** The save dialog's suggested name: characters file systems refuse become "_". */
export function coverFileName(name: string): string {
  const clean = name.replace(/[/\\:*?"<>|]/g, "_").trim();
  return `${clean || "Mixtape"} cover.png`;
}

/** The chosen path, with ".png" added unless it already ends so (any case). */
export function pngPath(path: string): string {
  return path.toLowerCase().endsWith(".png") ? path : `${path}.png`;
}

const FONT_VARS = ["--font-hand", "--font-sans", "--font-display"] as const;

/** The serialised picture with the page's font variables written out (a picture drawn as an image cannot read them). */
export function inlineFonts(svgText: string, value: (name: string) => string): string {
  let text = svgText;
  for (const name of FONT_VARS) {
    const font = value(name).trim().replace(/"/g, "'");
    text = text.split(`var(${name})`).join(font);
  }
  return text;
}

/** The canvas size for a picture: its view box times the scale, else its drawn size. */
export function canvasSize(svg: SVGSVGElement, scale: number): [number, number] {
  const box = svg.viewBox?.baseVal;
  const w = box && box.width > 0 ? box.width : svg.clientWidth;
  const h = box && box.height > 0 ? box.height : svg.clientHeight;
  return [Math.round(w * scale), Math.round(h * scale)];
}

/** The picture as PNG bytes, drawn at `scale` times its view box. */
export async function renderCoverPng(svg: SVGSVGElement, scale = 2): Promise<Uint8Array> {
  const style = getComputedStyle(document.documentElement);
  const text = inlineFonts(new XMLSerializer().serializeToString(svg), (name) => style.getPropertyValue(name));
  const image = new Image();
  image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(text);
  await image.decode();
  const [width, height] = canvasSize(svg, scale);
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("Couldn't draw the cover");
  ctx.drawImage(image, 0, 0, width, height);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob) throw new Error("Couldn't draw the cover");
  return new Uint8Array(await blob.arrayBuffer());
}
