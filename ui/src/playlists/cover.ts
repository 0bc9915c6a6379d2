// The mixtape cover picture's geometry, its file name and the PNG rendering.
import handFontUrl from "@fontsource/permanent-marker/files/permanent-marker-latin-400-normal.woff2?url";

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

/** The family name the stylesheet's hand-lettered list falls back on where the system has none of its own. */
export const HAND_FAMILY = "Permanent Marker";

/**
 * The serialised picture with a font face of its own: a picture drawn as an
 * image loads nothing from outside, so the face travels inside it as a data URL.
 */
export function embedFontFace(svgText: string, family: string, dataUrl: string): string {
  const open = svgText.indexOf(">", svgText.indexOf("<svg"));
  if (open < 0) return svgText;
  return svgText.slice(0, open + 1) + fontFaceDefs(family, dataUrl) + svgText.slice(open + 1);
}

function fontFaceDefs(family: string, dataUrl: string): string {
  return `<defs><style>@font-face{font-family:'${family}';src:url(${dataUrl}) format('woff2');}</style></defs>`;
}

/** The data URL of bytes of one type, in base64. */
export function dataUrl(bytes: Uint8Array, type: string): string {
  let binary = "";
  const CHUNK = 0x8000;
  for (let i = 0; i < bytes.length; i += CHUNK) binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  return `data:${type};base64,${btoa(binary)}`;
}

let handFont: Promise<string> | null = null;

/** The hand-lettered face as a data URL, read once from the page's own assets. */
function handFontData(): Promise<string> {
  handFont ??= fetch(handFontUrl)
    .then((r) => {
      if (!r.ok) throw new Error(`font ${r.status}`);
      return r.arrayBuffer();
    })
    .then((b) => dataUrl(new Uint8Array(b), "font/woff2"))
    .catch((e: unknown) => {
      handFont = null;
      throw e;
    });
  return handFont;
}

/** The canvas size for a picture: its view box times the scale, else its drawn size. */
export function canvasSize(svg: SVGSVGElement, scale: number): [number, number] {
  const box = svg.viewBox?.baseVal;
  const w = box && box.width > 0 ? box.width : svg.clientWidth;
  const h = box && box.height > 0 ? box.height : svg.clientHeight;
  return [Math.round(w * scale), Math.round(h * scale)];
}

async function svgImage(text: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(text);
  await image.decode();
  return image;
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** How long to wait for the face, in frames; past it the text is drawn as the picture has it then. */
const FACE_FRAMES = 120;

/**
 * A picture drawn as an image decodes its own font face a frame or more after
 * the picture itself, and draws no text in that face until then. A probe that
 * holds one letter in the face alone shows when the face is ready.
 */
async function faceReady(family: string, dataUrl: string): Promise<void> {
  const probe = await svgImage(
    `<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">${fontFaceDefs(family, dataUrl)}` +
      `<text x="2" y="32" font-size="32" font-family="'${family}'">M</text></svg>`,
  );
  const canvas = document.createElement("canvas");
  canvas.width = 40;
  canvas.height = 40;
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  if (!ctx) return;
  for (let frame = 0; frame < FACE_FRAMES; frame++) {
    ctx.clearRect(0, 0, 40, 40);
    ctx.drawImage(probe, 0, 0);
    const data = ctx.getImageData(0, 0, 40, 40).data;
    for (let i = 3; i < data.length; i += 4) if (data[i] > 0) return;
    await nextFrame();
  }
}

/** The picture as PNG bytes, drawn at `scale` times its view box, its lettering in the hand-lettered face. */
export async function renderCoverPng(svg: SVGSVGElement, scale = 2): Promise<Uint8Array> {
  const style = getComputedStyle(document.documentElement);
  const fonts = inlineFonts(new XMLSerializer().serializeToString(svg), (name) => style.getPropertyValue(name));
  const face = await handFontData();
  await faceReady(HAND_FAMILY, face);
  const image = await svgImage(embedFontFace(fonts, HAND_FAMILY, face));
  // The face is decoded by now; the picture lays its text out in it by the next frame.
  await nextFrame();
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
