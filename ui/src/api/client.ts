import { invoke } from "../bridge/invoke";
import { readArrayInRuns } from "./array-reader";
import { orNull, plainBytes, rulesJson } from "./shape";
import type {
  Album,
  AlbumDetail,
  ArtistDetail,
  ArtistSummary,
  FolderListing,
  Playlist,
  Song,
} from "./records";
import type {
  AddFoldersResult,
  AppInfo,
  CopyResult,
  DeveloperLink,
  LibraryStats,
  ListeningStats,
  LoudnessStatus,
  LyricsResult,
  MixtapeSide,
  PlaylistContents,
  PlaylistKind,
  PlaylistStart,
  Receiver,
  ReceiverStatus,
  SearchResults,
  Settings,
  SongId,
  SoundFieldStatus,
  Station,
  StatsPeriod,
  TagChange,
  TagFields,
  TagPatch,
  WriteReport,
} from "./types";

type Result<T> = Promise<T>;

/** Songs of a long list shown before the rest has arrived: more than a tall window holds. */
const FIRST_SONGS = 60;

/**
 * The command client: one method per command, sending the command's argument
 * keys. Each returns invoke's promise unchanged: it resolves with the command's
 * JSON result and rejects with its error text.
 */
export const api = {
  // Settings and library folders
  getSettings: (): Result<Settings> => invoke("get_settings"),
  setMusicFolder: (path: string): Result<Settings> => invoke("set_music_folder", { path }),
  setWatchEnabled: (enabled: boolean): Result<Settings> => invoke("set_watch_enabled", { enabled }),
  rescan: (): Result<null> => invoke("rescan_library"),
  addLibraryFolders: (paths: string[]): Result<AddFoldersResult> => invoke("add_library_folders", { paths }),
  removeLibraryFolder: (path: string): Result<Settings> => invoke("remove_library_folder", { path }),

  // Folder browser
  folder: (path: string | null): Result<FolderListing> => invoke("folder", { path }),
  folderSongIds: (path: string): Result<SongId[]> => invoke("folder_songs", { path }),
  revealFolder: (path: string): Result<null> => invoke("reveal_folder", { path }),

  // Library
  stats: (): Result<LibraryStats> => invoke("library_stats"),
  songsCount: (): Result<number> => invoke("songs_count"),
  songs: (sort: string, desc: boolean, offset: number, limit: number): Result<Song[]> =>
    invoke("list_songs", { sort, desc, offset, limit }),
  songIds: (sort: string, desc: boolean): Result<SongId[]> => invoke("list_song_ids", { sort, desc }),
  getSongs: (ids: SongId[]): Result<Song[]> => invoke("get_songs", { ids }),
  albums: (sort: string): Result<Album[]> => invoke("albums", { sort }),
  album: (id: number): Result<AlbumDetail> => invoke("album", { id }),
  artists: (): Result<ArtistSummary[]> => invoke("artists"),
  artist: (id: number): Result<ArtistDetail> => invoke("artist", { id }),
  search: (query: string): Result<SearchResults> => invoke("search_library", { query }),

  // Playlists and mixtapes
  playlists: (): Result<Playlist[]> => invoke("playlists"),
  /**
   * A playlist's contents, read as they arrive (a long list's songs are parsed a
   * few at a time); `onFirstSongs` is given its first songs as soon as they are here.
   */
  playlist: (id: number, onFirstSongs?: (first: PlaylistStart) => void): Result<PlaylistContents> =>
    invoke(
      "playlist",
      { id },
      readArrayInRuns<PlaylistContents, PlaylistStart>("songs", onFirstSongs && { count: FIRST_SONGS, onFirst: onFirstSongs }),
    ),
  createPlaylist: (name: string, kind: PlaylistKind, rules?: unknown): Result<Playlist> =>
    invoke("new_playlist", { name, kind, rules: rulesJson(rules) }),
  updatePlaylist: (id: number, name: string, rules?: unknown): Result<Playlist> =>
    invoke("edit_playlist", { id, name, rules: rulesJson(rules) }),
  deletePlaylist: (id: number): Result<null> => invoke("remove_playlist", { id }),
  addToPlaylist: (playlistId: number, songIds: SongId[], side?: MixtapeSide): Result<null> =>
    invoke("playlist_add", { playlistId, songIds, side: orNull(side) }),
  arrangeMixtape: (playlistId: number, sideA: number[], sideB: number[]): Result<null> =>
    invoke("mixtape_arrange", { playlistId, sideA, sideB }),
  setPlaylistMeta: (playlistId: number, meta: object): Result<null> =>
    invoke("playlist_meta", { playlistId, meta: JSON.stringify(meta) }),
  savePng: (path: string, data: ArrayLike<number>): Result<null> => invoke("save_png", { path, data: plainBytes(data) }),
  listeningStats: (period: StatsPeriod): Result<ListeningStats> => invoke("listening_stats", { period }),

  // Radio
  radioSearch: (query: string): Result<Station[]> => invoke("radio_search", { query }),
  radioStations: (): Result<Station[]> => invoke("radio_stations"),
  radioSave: (station: Station): Result<Station> => invoke("radio_save", { station }),
  radioRemove: (id: number): Result<null> => invoke("radio_remove", { id }),
  radioStreamUrl: (key: string, url: string): Result<string> => invoke("radio_stream_url", { key, url }),

  // Receiver
  receiverDiscover: (): Result<Receiver[]> => invoke("receiver_discover"),
  receiverConnect: (baseUrl: string, name?: string, model?: string): Result<Receiver> =>
    invoke("receiver_connect", { baseUrl, name: orNull(name), model: orNull(model) }),
  receiverForget: (): Result<null> => invoke("receiver_forget"),
  receiverStatus: (): Result<ReceiverStatus> => invoke("receiver_status"),
  receiverSetSoundField: (value: string): Result<SoundFieldStatus> => invoke("receiver_set_sound_field", { value }),
  receiverPower: (on: boolean): Result<null> => invoke("receiver_power", { on }),

  // Windows and the tray
  showMainWindow: (): Result<null> => invoke("show_main_window"),
  toggleMiniPlayer: (): Result<null> => invoke("toggle_mini_player"),
  nowPlaying: (title: string | null, artist: string | null, playing: boolean): Result<null> =>
    invoke("now_playing", { title, artist, playing }),

  // About
  appInfo: (): Result<AppInfo> => invoke("app_info"),
  openDeveloperLink: (kind: DeveloperLink): Result<null> => invoke("open_developer_link", { kind }),

  // Playlist entries, favourites, plays
  removeFromPlaylist: (playlistId: number, entryIds: number[]): Result<null> =>
    invoke("playlist_remove", { playlistId, entryIds }),
  movePlaylistEntry: (playlistId: number, from: number, to: number): Result<null> =>
    invoke("playlist_move", { playlistId, from, to }),
  toggleFavorite: (songId: SongId): Result<boolean> => invoke("favorite_toggle", { songId }),
  favorites: (): Result<Song[]> => invoke("favorite_songs"),
  recordPlay: (songId: SongId): Result<null> => invoke("played", { songId }),
  recent: (limit: number = 200): Result<Song[]> => invoke("recent_songs", { limit }),
  missing: (): Result<Song[]> => invoke("missing"),
  purgeMissing: (): Result<number> => invoke("purge_missing"),
  duplicates: (): Result<Song[][]> => invoke("find_duplicates"),
  genres: (): Result<string[]> => invoke("genre_names"),
  reveal: (songId: SongId): Result<null> => invoke("reveal_in_finder", { songId }),
  rateSong: (songId: SongId, stars: number): Result<null> => invoke("rate_song", { songId, stars }),

  // Export and clipboard
  copySongsToClipboard: (songIds: SongId[], name?: string): Result<CopyResult> =>
    invoke("copy_songs_to_clipboard", { songIds, name: orNull(name) }),
  exportSongs: (songIds: SongId[], name: string, destination: string): Result<null> =>
    invoke("export_songs", { songIds, name, destination }),
  cancelExport: (): Result<null> => invoke("cancel_export"),
  revealExport: (): Result<null> => invoke("reveal_export"),
  ejectExportDrive: (): Result<string> => invoke("eject_export_drive"),

  // Loudness, composers, clean-up patterns
  loudnessStatus: (): Result<LoudnessStatus> => invoke("loudness_status"),
  composers: (): Result<ArtistSummary[]> => invoke("composers"),
  composer: (id: number): Result<ArtistDetail> => invoke("composer", { id }),
  setComposerFallback: (enabled: boolean): Result<Settings> => invoke("set_composer_fallback", { enabled }),
  setCleanupPatterns: (patterns: string[]): Result<Settings> => invoke("set_cleanup_patterns", { patterns }),

  // Tags
  readTags: (songId: SongId): Result<TagFields> => invoke("read_tags", { songId }),
  writeTags: (songIds: SongId[], patch: TagPatch): Result<WriteReport> => invoke("write_tags", { songIds, patch }),
  cleanupPreview: (songIds?: SongId[] | null): Result<TagChange[]> =>
    invoke("cleanup_preview", { songIds: orNull(songIds) }),
  cleanupApply: (changes: TagChange[]): Result<WriteReport> => invoke("cleanup_apply", { changes }),
  undoTagEdit: (): Result<number> => invoke("undo_tag_edit"),
  tagUndoAvailable: (): Result<boolean> => invoke("tag_undo_available"),
  songLyrics: (songId: SongId): Result<LyricsResult | null> => invoke("song_lyrics", { songId }),

  // Output
  outputChannelLabels: (): Result<number[]> => invoke("output_channel_labels"),
};

export type Api = typeof api;
