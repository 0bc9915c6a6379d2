import { Play } from "../shared";

/** The round play button a grid card shows in its corner while pointed at. */
export function CardPlayButton({ label, onPlay }: { label: string; onPlay: () => void }) {
  return (
    <button
      type="button"
      aria-label={label}
      className="absolute right-2 bottom-2 hidden h-10 w-10 items-center justify-center rounded-full bg-amber text-ink shadow-lg group-hover:flex"
      onClick={(e) => {
        e.stopPropagation();
        onPlay();
      }}
    >
      <Play size={16} className="fill-current" />
    </button>
  );
}
