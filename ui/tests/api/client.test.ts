import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../../src/bridge/invoke", () => ({ invoke: (...args: unknown[]) => invoke(...args) }));

const { api } = await import("../../src/api/client");

beforeEach(() => {
  invoke.mockReset();
  invoke.mockResolvedValue("result");
});

type Case = [string, (a: typeof api) => Promise<unknown>, string, Record<string, unknown> | undefined];

describe("api argument shapes", () => {
  const cases: Case[] = [
    ["a method without arguments", (a) => a.getSettings(), "get_settings", undefined],
    ["recent without a limit asks for 200", (a) => a.recent(), "recent_songs", { limit: 200 }],
    ["recent with a limit", (a) => a.recent(20), "recent_songs", { limit: 20 }],
    ["a rename sends rules as null", (a) => a.updatePlaylist(4, "Road"), "edit_playlist", { id: 4, name: "Road", rules: null }],
    [
      "rules go as JSON text",
      (a) => a.updatePlaylist(4, "Road", { match: "all", rules: [{ field: "genre", op: "is", value: "Jazz" }] }),
      "edit_playlist",
      { id: 4, name: "Road", rules: '{"match":"all","rules":[{"field":"genre","op":"is","value":"Jazz"}]}' },
    ],
    ["falsy rules go as null", (a) => a.createPlaylist("Mix", "normal", 0), "new_playlist", { name: "Mix", kind: "normal", rules: null }],
    ["cleanupPreview without songs asks for the whole library", (a) => a.cleanupPreview(), "cleanup_preview", { songIds: null }],
    ["cleanupPreview with songs", (a) => a.cleanupPreview([1, 2]), "cleanup_preview", { songIds: [1, 2] }],
    ["addToPlaylist without a side", (a) => a.addToPlaylist(3, [7, 8]), "playlist_add", { playlistId: 3, songIds: [7, 8], side: null }],
    ["addToPlaylist on side B", (a) => a.addToPlaylist(3, [7], "B"), "playlist_add", { playlistId: 3, songIds: [7], side: "B" }],
    [
      "receiverConnect without name and model",
      (a) => a.receiverConnect("http://192.168.1.20:10000/sony"),
      "receiver_connect",
      { baseUrl: "http://192.168.1.20:10000/sony", name: null, model: null },
    ],
    ["copySongsToClipboard without a name", (a) => a.copySongsToClipboard([1]), "copy_songs_to_clipboard", { songIds: [1], name: null }],
    [
      "setPlaylistMeta sends the meta as JSON text",
      (a) => a.setPlaylistMeta(9, { tape: "C-90", color: "#d9534f" }),
      "playlist_meta",
      { playlistId: 9, meta: '{"tape":"C-90","color":"#d9534f"}' },
    ],
    [
      "savePng copies the bytes into a plain array",
      (a) => a.savePng("/tmp/cover.png", new Uint8Array([137, 80, 78, 71])),
      "save_png",
      { path: "/tmp/cover.png", data: [137, 80, 78, 71] },
    ],
    ["folder with null for the library roots", (a) => a.folder(null), "folder", { path: null }],
    ["songs", (a) => a.songs("title", true, 100, 50), "list_songs", { sort: "title", desc: true, offset: 100, limit: 50 }],
    ["rateSong 0 clears", (a) => a.rateSong(5, 0), "rate_song", { songId: 5, stars: 0 }],
    ["movePlaylistEntry", (a) => a.movePlaylistEntry(2, 0, 3), "playlist_move", { playlistId: 2, from: 0, to: 3 }],
    ["nowPlaying tells the tray", (a) => a.nowPlaying("Tune", null, true), "now_playing", { title: "Tune", artist: null, playing: true }],
  ];

  it.each(cases)("%s", async (_name, call, command, args) => {
    await call(api);
    expect(invoke).toHaveBeenCalledTimes(1);
    const [sentCommand, sentArgs] = invoke.mock.calls[0];
    expect(sentCommand).toBe(command);
    expect(sentArgs ?? {}).toEqual(args ?? {});
    if (args) expect(Object.keys(sentArgs)).toEqual(Object.keys(args));
  });

  it("savePng sends a real array, not a typed array", async () => {
    await api.savePng("/x.png", new Uint8Array([1, 2]));
    expect(Array.isArray(invoke.mock.calls[0][1].data)).toBe(true);
  });
});

describe("api results", () => {
  it("has one method per command, 75 in all", () => {
    expect(Object.keys(api)).toHaveLength(75);
  });

  it("passes a result through unchanged", async () => {
    const settings = { musicFolder: "/m", folders: ["/m"], watchEnabled: true };
    invoke.mockResolvedValueOnce(settings);
    await expect(api.getSettings()).resolves.toBe(settings);
  });

  it("passes a rejection through unchanged", async () => {
    invoke.mockRejectedValueOnce("Song not found");
    await expect(api.readTags(99)).rejects.toBe("Song not found");
  });
});
