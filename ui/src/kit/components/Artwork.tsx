import { useState } from "react";
import { cx } from "../cx";
import { fileSrc } from "../file-src";
import { paletteColor } from "../palette";

export interface ArtworkProps {
  path?: string | null;
  seed?: number;
  name?: string | null;
  className?: string;
  /** The tile's width in px when fixed: its letter is sized without a size container (cheaper to lay out). */
  size?: number;
}

/** The tile's letter: the first character of the trimmed name, upper-cased, or "♪". */
export function artworkInitial(name?: string | null): string {
  const first = Array.from((name ?? "♪").trim())[0];
  return first ? first.toUpperCase() : "♪";
}

// Paths whose picture failed to load on this page: they draw the letter tile at
// once instead of asking for the picture (and failing) again.
const failedPaths = new Set<string>();

/** Whether the picture at `path` failed to load before. */
export function artworkFailed(path: string | null | undefined): boolean {
  return path != null && failedPaths.has(path);
}

/** Forgets the pictures that failed, so they are asked for again (after a rescan, and in tests). */
export function forgetFailedArtwork(): void {
  failedPaths.clear();
}

/** A cover picture, or a coloured letter tile when there is none or it fails to load. */
export function Artwork({ path, seed = 0, name, className, size }: ArtworkProps) {
  const [failed, setFailed] = useState(false);
  const [shownPath, setShownPath] = useState(path);
  if (shownPath !== path) {
    // A new path tries the image again, unless it failed before.
    setShownPath(path);
    setFailed(false);
  }
  const src = artworkFailed(path) ? null : fileSrc(path);

  if (src && !(failed && shownPath === path)) {
    return (
      <img
        src={src}
        alt=""
        loading="lazy"
        decoding="async"
        draggable={false}
        onError={() => {
          if (path) failedPaths.add(path);
          setFailed(true);
        }}
        className={cx("bg-raised object-cover", className)}
      />
    );
  }
  return (
    <div
      className={cx(size === undefined && "@container", "flex items-center justify-center select-none", className)}
      style={{ background: `linear-gradient(140deg, ${paletteColor(seed)} 0%, #2a211b 110%)` }}
    >
      <span className="font-hand text-cream/90" style={{ fontSize: size === undefined ? "40cqw" : size * 0.4, lineHeight: 1 }}>
        {artworkInitial(name)}
      </span>
    </div>
  );
}
