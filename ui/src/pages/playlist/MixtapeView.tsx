import { useCallback, useRef, useState } from "react";
import { CassetteTape, Image as ImageIcon, Pencil, Scale, Tag, Trash2 } from "lucide-react";
import { api, Button, Cassette, countNoun, EmptyState, formatMinutes, PageHeader, Play } from "../../shared";
import { player } from "../../player/player";
import { toastError, useAppStore } from "../../stores/app-store";
import { CopyExportButtons } from "../../views/CopyExportButtons";
import { useDelayedSave } from "./delayed-save";
import { MixtapeCover } from "./MixtapeCover";
import {
  balanceSides,
  doesNotFit,
  moveToOtherSide,
  moveWithinSide,
  readMixtapeMeta,
  sideCapacity,
  sideDuration,
  sideIds,
  splitBySide,
  tapeLabel,
  tapeRecord,
} from "../../playlists/mixtape";
import type { MixtapeMeta, Sides } from "../../playlists/mixtape";
import { confirmDeletePlaylist, renamePlaylistPrompt } from "./playlist-edits";
import type { PlaylistContents } from "./playlist-edits";
import { saveMixtapeCover } from "./save-cover";
import { TapeLabelEditor } from "./TapeLabelEditor";
import { TapeSideColumn } from "./TapeSideColumn";
import type { SideActions } from "./TapeSideColumn";

/** How long after the last label edit it is stored. */
export const META_SAVE_MS = 400;

/** A mixtape: two sides against the tape's length, the label and the cover picture. */
export function MixtapeView({ contents }: { contents: PlaylistContents }) {
  const { playlist } = contents;
  // The meta is read once: a library change while editing does not undo an edit.
  const [meta, setMeta] = useState<MixtapeMeta>(() => readMixtapeMeta(playlist));
  const [taken, setTaken] = useState(() => ({ from: contents, sides: splitBySide(contents.songs, contents.entryIds, contents.sides) }));
  let sides = taken.sides;
  if (taken.from !== contents) {
    sides = splitBySide(contents.songs, contents.entryIds, contents.sides);
    setTaken({ from: contents, sides });
  }
  const [editing, setEditing] = useState(false);
  const cover = useRef<SVGSVGElement>(null);
  const saver = useDelayedSave<MixtapeMeta>((m) => {
    api.setPlaylistMeta(playlist.id, m).catch(toastError);
  }, META_SAVE_MS);

  const changeMeta = (next: MixtapeMeta) => {
    setMeta(next);
    saver.schedule(next);
  };

  const arrange = useCallback(
    (next: Sides) => {
      setTaken((t) => ({ from: t.from, sides: next }));
      const [a, b] = sideIds(next);
      api.arrangeMixtape(playlist.id, a, b).catch((e) => {
        toastError(e);
        useAppStore.getState().bumpLibrary();
      });
    },
    [playlist.id],
  );

  const count = sides.a.length + sides.b.length;
  const total = sideDuration(sides.a) + sideDuration(sides.b);
  const tape = tapeLabel(meta.tape);
  const play = (position: number) => {
    const all = [...sides.a, ...sides.b].map((e) => e.song);
    player.playSongs(all, position, { shuffle: false, tape: tapeRecord(playlist, meta, sides) });
  };
  const actions: SideActions = {
    play,
    move: (side, index, delta) => arrange(moveWithinSide(sides, side, index, delta)),
    flip: (side, index) => arrange(moveToOtherSide(sides, side, index)),
    remove: (entry) => {
      api
        .removeFromPlaylist(playlist.id, [entry.entryId])
        .catch(toastError)
        .finally(() => useAppStore.getState().bumpLibrary());
    },
  };
  const rename = () =>
    renamePlaylistPrompt(playlist, "Rename Mixtape", (name) => {
      if (meta.label === playlist.name) changeMeta({ ...meta, label: name });
    });
  const allSongs = [...sides.a, ...sides.b].map((e) => e.song);

  const metaLine =
    count === 0 ? "Blank tape" : `${countNoun(count, "song")} · ${formatMinutes(total)} of ${meta.tape} min` + (doesNotFit(sides, meta.tape) ? " · doesn't fit" : "");

  return (
    <div>
      <PageHeader
        eyebrow={`Mixtape · ${tape}`}
        title={playlist.name}
        meta={metaLine}
        art={
          <button type="button" aria-label="Edit label" className="w-72 shrink-0" onClick={() => setEditing((v) => !v)}>
            <Cassette title={meta.label || playlist.name} subtitle={meta.note || null} seed={playlist.id} color={meta.color} tape={tape} />
          </button>
        }
        actions={
          <>
            <Button variant="primary" disabled={count === 0} onClick={() => play(0)}>
              <Play size={15} className="fill-current" /> Play
            </Button>
            <Button variant={editing ? "outline" : "ghost"} aria-pressed={editing} onClick={() => setEditing((v) => !v)}>
              <Tag size={15} /> Label
            </Button>
            <Button
              variant="ghost"
              disabled={count < 2}
              title="Split the songs so both sides are about the same length"
              onClick={() => arrange(balanceSides(sides))}
            >
              <Scale size={15} /> Balance Sides
            </Button>
            <Button
              variant="ghost"
              disabled={count === 0}
              title="Save a picture of the cassette and track list"
              onClick={() => cover.current && void saveMixtapeCover(cover.current, meta.label || playlist.name)}
            >
              <ImageIcon size={15} /> Save Cover
            </Button>
            <CopyExportButtons songs={allSongs} name={playlist.name} />
            <Button variant="ghost" onClick={rename}>
              <Pencil size={15} /> Rename
            </Button>
            <Button variant="ghost" onClick={() => confirmDeletePlaylist(playlist, "Delete Mixtape")}>
              <Trash2 size={15} /> Delete
            </Button>
          </>
        }
      />
      {editing ? <TapeLabelEditor meta={meta} onChange={changeMeta} /> : null}
      {count === 0 ? (
        <EmptyState icon={<CassetteTape size={40} />} title="A blank tape">
          {`Add songs from any song's ⋯ menu → Add to Playlist → ${playlist.name}. Side A fills up first (${meta.tape / 2} minutes), then Side B.`}
        </EmptyState>
      ) : (
        <div className="flex flex-col gap-8 px-8 pb-10 xl:flex-row">
          <TapeSideColumn side="A" entries={sides.a} offset={0} capacity={sideCapacity(meta.tape)} color={meta.color} actions={actions} />
          <TapeSideColumn side="B" entries={sides.b} offset={sides.a.length} capacity={sideCapacity(meta.tape)} color={meta.color} actions={actions} />
        </div>
      )}
      <div aria-hidden="true" style={{ position: "fixed", left: -12000, top: 0, pointerEvents: "none" }}>
        <MixtapeCover ref={cover} meta={meta} sides={sides} seed={playlist.id} />
      </div>
    </div>
  );
}
