import { memo, useCallback } from "react";
import { CassetteTape, ListMusic, MicVocal } from "lucide-react";
import { api, Button, Cassette, cx, EmptyState, fileSrc } from "../../shared";
import { usePlayerStore } from "../../player/player";
import { useLibraryQuery } from "../../hooks/use-library-query";
import { applyRating, currentRating } from "../../actions/song-actions";
import { useAppStore } from "../../stores/app-store";
import type { AlbumDetail, Song } from "../../api/records";
import { StarRating } from "../../views/StarRating";
import { useCassetteProgress } from "../../views/use-cassette-progress";
import { LyricsPanel } from "./LyricsPanel";
import { usePanelPreference } from "./panel-preference";
import type { NowPlayingPanel } from "./panel-preference";
import { QueuePanel } from "./QueuePanel";
import { Spectrum } from "./Spectrum";
import { useTapeProgress } from "./tape";
import { UpNext } from "./UpNext";

const fetchAlbum = (id: number): Promise<AlbumDetail> => api.album(id);

const LAYOUTS: Record<NowPlayingPanel, string> = {
  queue: "grid grid-cols-1 gap-8 lg:grid-cols-[minmax(0,1fr)_minmax(300px,360px)]",
  lyrics: "grid grid-cols-1 gap-8 xl:grid-cols-[minmax(0,1fr)_minmax(320px,0.8fr)]",
  off: "grid grid-cols-1",
};

function SongDetails({ song, panel, setPanel }: { song: Song; panel: NowPlayingPanel; setPanel: (p: NowPlayingPanel) => void }) {
  const rating = useAppStore((s) => currentRating(song, s.ratings));
  const albumId = song.albumId;
  const press = (which: NowPlayingPanel) => setPanel(panel === which ? "off" : which);
  return (
    <div className="mt-5 flex w-full max-w-[640px] flex-col items-center text-center">
      <h1 className="max-w-full truncate font-display text-3xl font-bold">{song.title}</h1>
      <div className="mt-1 max-w-full truncate text-muted">
        {song.artist}
        {albumId !== null && song.album ? (
          <>
            {" — "}
            <button
              type="button"
              className="hover:text-cream hover:underline"
              onClick={() => useAppStore.getState().go({ name: "album", id: albumId })}
            >
              {song.album}
            </button>
          </>
        ) : null}
      </div>
      <div className="mt-3 flex items-center gap-3">
        <StarRating value={rating} onChange={(n) => void applyRating(song, n)} size={16} />
        <Button variant={panel === "lyrics" ? "primary" : "outline"} className="h-8 px-3" onClick={() => press("lyrics")}>
          <MicVocal size={14} /> Lyrics
        </Button>
        <Button
          variant={panel === "queue" ? "primary" : "outline"}
          className="h-8 px-3"
          title={panel === "queue" ? "Hide the queue" : "Show the queue"}
          onClick={() => press("queue")}
        >
          <ListMusic size={14} /> Queue
        </Button>
      </div>
    </div>
  );
}

interface DeckCassetteProps {
  song: Song;
  albumSongs: Song[] | undefined;
  albumArtist: string | undefined;
  albumYear: number | null | undefined;
}

/** The cassette of what plays: the only part of the deck that follows the play position. */
const DeckCassette = memo(function DeckCassette({ song, albumSongs, albumArtist, albumYear }: DeckCassetteProps) {
  const albumProgress = useCassetteProgress(albumSongs);
  const tape = useTapeProgress();
  const side = tape ? tape.side : albumProgress.side;
  const title = tape ? tape.label : (song.album ?? song.title);
  const subtitle = tape
    ? `Mixtape · ${song.title}`
    : [albumArtist || song.artist, albumYear ?? song.year].filter((v) => v !== null && v !== undefined && v !== "").join(" · ");
  return (
    <Cassette
      key={side}
      title={title}
      subtitle={subtitle}
      side={side}
      spinning={tape ? tape.spinning : albumProgress.spinning}
      progress={tape ? tape.progress : albumProgress.progress}
      seed={song.albumId ?? song.id}
      color={tape?.color || undefined}
      tape={tape?.tape}
      artwork={tape ? null : song.artworkPath}
      className="cassette-flip w-[90%] max-w-[640px] drop-shadow-2xl"
    />
  );
});

const MemoLyricsPanel = memo(LyricsPanel);
const MemoQueuePanel = memo(QueuePanel);

/** The deck of the current song: cassette, spectrum, details and the queue or lyrics beside it. */
export function SongDeck() {
  const song = usePlayerStore((s) => s.current);
  const [panel, setPanel] = usePanelPreference();
  const albumId = song?.albumId ?? null;
  const { data: album } = useLibraryQuery(fetchAlbum, [albumId ?? 0], albumId !== null);
  const hideQueue = useCallback(() => setPanel("off"), [setPanel]);

  if (!song) {
    return (
      <EmptyState icon={<CassetteTape size={40} />} title="No tape in the deck">
        Pick an album and press play.
      </EmptyState>
    );
  }

  const info = albumId !== null ? album?.album : undefined;
  const art = fileSrc(song.artworkPath);

  return (
    <div className="relative min-h-full overflow-hidden">
      {art ? (
        <div aria-hidden="true" className="pointer-events-none absolute inset-0 overflow-hidden">
          <img src={art} alt="" className="h-full w-full scale-125 object-cover opacity-25 blur-3xl" />
        </div>
      ) : null}
      <div className={cx("relative px-8 pt-6 pb-10", LAYOUTS[panel])}>
        <div className="flex min-w-0 flex-col items-center">
          <DeckCassette
            song={song}
            albumSongs={albumId !== null ? album?.songs : undefined}
            albumArtist={info?.artist}
            albumYear={info?.year}
          />
          <Spectrum className="mt-4 h-28 w-[90%] max-w-[640px]" />
          <SongDetails song={song} panel={panel} setPanel={setPanel} />
          {panel === "off" ? <UpNext /> : null}
        </div>
        {panel === "lyrics" ? (
          <MemoLyricsPanel song={song} className="h-[calc(100vh-14rem)] xl:sticky xl:top-4" />
        ) : panel === "queue" ? (
          <MemoQueuePanel onHide={hideQueue} className="h-[calc(100vh-14rem)] lg:sticky lg:top-4" />
        ) : null}
      </div>
    </div>
  );
}
