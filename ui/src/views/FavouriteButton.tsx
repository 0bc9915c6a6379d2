import { Heart } from "lucide-react";
import { cx } from "../shared";
import { toggleFavourite } from "../actions/song-actions";
import type { Song } from "../api/records";

const stop = (e: { stopPropagation: () => void }) => e.stopPropagation();

/** A song row's heart: shown while favourite, else on the row's hover; a click toggles it. */
export function FavouriteButton({ song, fav, className }: { song: Song; fav: boolean; className?: string }) {
  return (
    <button
      type="button"
      aria-label={fav ? "Remove from favourites" : "Add to favourites"}
      className={cx(className, fav ? "text-tape" : "invisible text-dim group-hover:visible hover:text-cream")}
      onClick={(e) => {
        stop(e);
        void toggleFavourite(song);
      }}
      onDoubleClick={stop}
      onPointerDown={stop}
    >
      <Heart size={15} className={fav ? "fill-tape" : undefined} />
    </button>
  );
}
