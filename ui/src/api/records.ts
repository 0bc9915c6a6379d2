// Library records as the native side returns them (the fields the page reads).

export interface Song {
  id: number;
  path: string;
  title: string;
  artist: string;
  albumArtist: string | null;
  albumId: number | null;
  album: string | null;
  genre: string | null;
  year: number | null;
  trackNumber: number | null;
  discNumber: number | null;
  duration: number;
  artworkPath: string | null;
  favorite: boolean;
  playCount: number;
  dateAdded: number;
  missing: boolean;
  rating: number;
  composer: string | null;
  loudness: number | null;
  peak: number | null;
  albumLoudness: number | null;
}

export interface Album {
  id: number;
  name: string;
  artist: string;
  artistId: number | null;
  year: number | null;
  artworkPath: string | null;
  songCount: number;
  duration: number;
}

export interface AlbumDetail {
  album: Album;
  songs: Song[];
}

export interface ArtistSummary {
  id: number;
  name: string;
  songCount: number;
  albumCount: number;
  artworkPath: string | null;
}

export interface ArtistDetail {
  artist: ArtistSummary;
  albums: Album[];
  songs: Song[];
}

export interface Playlist {
  id: number;
  name: string;
  kind: "normal" | "smart" | "mixtape";
  rules: string | null;
  meta: string | null;
  songCount: number;
}

export interface FolderEntry {
  path: string;
  name: string;
  songCount: number;
  duration: number;
  artworkPath: string | null;
  isLibraryFolder: boolean;
}

export interface FolderListing {
  path: string | null;
  name: string;
  crumbs: { name: string; path: string | null }[];
  folders: FolderEntry[];
  songs: Song[];
  totalSongs: number;
}
