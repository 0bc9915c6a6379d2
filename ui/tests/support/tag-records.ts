// The tag fields and song records the dialog tests start from.
import type { Song } from "../../src/api/records";
import type { TagFields } from "../../src/dialogs/edit-info";

export const tagFields = (over: Partial<TagFields> = {}): TagFields => ({
  title: "T",
  artist: "A",
  album: "Gold",
  albumArtist: null,
  composer: null,
  genre: null,
  year: 1999,
  track: 1,
  disc: null,
  lyrics: null,
  hasArtwork: false,
  ...over,
});

export const goldSong = (id: number, over: Partial<Song> = {}) =>
  ({ id, title: `Song ${id}`, album: "Gold", favorite: false, rating: 0, ...over }) as Song;
