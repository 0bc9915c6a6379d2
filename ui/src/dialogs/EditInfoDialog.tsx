import { useEffect, useRef, useState } from "react";
import { ImagePlus, Trash2 } from "lucide-react";
import { api, Artwork, Button, countNoun, cx, open } from "../shared";
import { reportTagWrite } from "../actions/tag-actions";
import { toastError } from "../stores/app-store";
import type { Song } from "../api/records";
import { DialogButtons, DialogFrame } from "./DialogFrame";
import { buildPatch, changeCount, commonValues, EDIT_INFO_LIMIT, emptyValues, TAG_FIELDS } from "./edit-info";
import type { CoverChoice, FieldValues, TagFieldKey } from "./edit-info";
import { badNumberFields, badNumbersText } from "./tag-numbers";

export interface EditInfoDialogProps {
  songIds: number[];
  title: string;
  onClose: () => void;
}

const MIXED_HINT = "Mixed: leave empty to keep each song's value";

const INPUT =
  "h-9 w-full rounded-lg border bg-raised px-3 text-sm text-cream outline-none placeholder:text-dim focus:border-amber disabled:opacity-60";

/** Edits the tags of one song, or those several songs share, written into their files. */
export function EditInfoDialog({ songIds, title, onClose }: EditInfoDialogProps) {
  const oneSong = songIds.length === 1;
  const [reading, setReading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [first, setFirst] = useState<Song | null>(null);
  const [values, setValues] = useState<FieldValues>(emptyValues);
  const [mixed, setMixed] = useState<ReadonlySet<TagFieldKey>>(new Set());
  const [touched, setTouched] = useState<ReadonlySet<TagFieldKey>>(new Set());
  const [lyrics, setLyrics] = useState("");
  const [lyricsTouched, setLyricsTouched] = useState(false);
  const [cover, setCover] = useState<CoverChoice>({ kind: "keep" });
  const open_ = useRef(true);

  useEffect(() => {
    open_.current = true;
    const firstId = songIds[0];
    if (firstId !== undefined) {
      api.getSongs([firstId]).then(
        (songs) => open_.current && setFirst(songs[0] ?? null),
        () => {},
      );
    }
    Promise.all(songIds.slice(0, EDIT_INFO_LIMIT).map((id) => api.readTags(id))).then(
      (read) => {
        if (!open_.current) return;
        const common = commonValues(read, songIds.length);
        setValues(common.values);
        setMixed(common.mixed);
        if (read.length === 1) setLyrics(read[0].lyrics ?? "");
        setReading(false);
      },
      (e) => {
        if (!open_.current) return;
        toastError(e);
        setReading(false);
      },
    );
    return () => {
      open_.current = false;
    };
    // The dialog reads its songs once, when it opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const state = { values, touched, lyrics, lyricsTouched, cover, oneSong };
  const changes = changeCount(state);
  // A Year, Track or Disc the files cannot take stops the save before anything is written.
  const badNumbers = badNumberFields(state);
  const canSave = !reading && !saving && changes > 0 && badNumbers.length === 0;

  const edit = (key: TagFieldKey, text: string) => {
    setValues((v) => ({ ...v, [key]: text }));
    setTouched((t) => (t.has(key) ? t : new Set(t).add(key)));
  };

  const chooseImage = async () => {
    try {
      const path = await open({
        multiple: false,
        title: "Choose cover art",
        filters: [{ name: "Images", extensions: ["jpg", "jpeg", "png"] }],
      });
      if (typeof path === "string") setCover({ kind: "chosen", path });
    } catch (e) {
      toastError(e);
    }
  };

  const saveChanges = async () => {
    const patch = buildPatch(state);
    if (Object.keys(patch).length === 0) {
      onClose();
      return;
    }
    setSaving(true);
    try {
      const report = await api.writeTags(songIds, patch);
      reportTagWrite(report, "Saved");
      onClose();
    } catch (e) {
      toastError(e);
      if (open_.current) setSaving(false);
    }
  };

  const fields = TAG_FIELDS.filter((f) => oneSong || !f.oneOnly);
  // A field the songs disagree on reads "Mixed"; the whole instruction is its
  // tooltip and a line under the fields, as a narrow field cannot hold it.
  const showsMixed = (key: TagFieldKey) => mixed.has(key) && !touched.has(key);
  const isBad = (key: TagFieldKey) => badNumbers.includes(key);
  const coverPath = cover.kind === "chosen" ? cover.path : cover.kind === "removed" ? null : first?.artworkPath ?? null;
  const showTile = cover.kind === "removed" || (cover.kind === "keep" && !first?.artworkPath);

  return (
    <DialogFrame title={oneSong ? "Edit Info" : `Edit Info: ${title}`} wide onClose={onClose}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          if (canSave) void saveChanges();
        }}
      >
        <div className="flex flex-col gap-5 sm:flex-row">
          <div className="flex w-40 shrink-0 flex-col gap-2">
            <Artwork path={showTile ? null : coverPath} seed={songIds[0] ?? 0} name={title} size={160} className="aspect-square w-40 rounded-xl" />
            <Button variant="ghost" className="h-8 px-3 text-xs" disabled={reading || saving} onClick={() => void chooseImage()}>
              <ImagePlus size={14} /> Choose image…
            </Button>
            <Button
              variant="ghost"
              className="h-8 px-3 text-xs"
              disabled={reading || saving || cover.kind === "removed"}
              onClick={() => setCover({ kind: "removed" })}
            >
              <Trash2 size={14} /> Remove cover
            </Button>
          </div>
          <div className="grid min-w-0 flex-1 grid-cols-6 gap-3">
            {fields.map((f) => (
              <label key={f.key} className={cx("flex flex-col gap-1 text-xs text-muted", f.narrow ? "col-span-6 sm:col-span-2" : "col-span-6 sm:col-span-3")}>
                {f.label}
                <input
                  name={f.key}
                  value={values[f.key]}
                  disabled={reading || saving}
                  inputMode={f.narrow ? "numeric" : undefined}
                  placeholder={reading ? "…" : showsMixed(f.key) ? "Mixed" : undefined}
                  title={showsMixed(f.key) ? MIXED_HINT : isBad(f.key) ? badNumbersText([f.key]) : undefined}
                  aria-invalid={isBad(f.key) || undefined}
                  onChange={(e) => edit(f.key, e.target.value)}
                  className={cx(INPUT, isBad(f.key) ? "border-tape ring-1 ring-tape" : touched.has(f.key) ? "border-amber" : "border-line")}
                />
              </label>
            ))}
            {!reading && fields.some((f) => showsMixed(f.key)) ? <p className="col-span-6 -mt-1 text-xs text-dim">{MIXED_HINT}</p> : null}
            {oneSong && (
              <label className="col-span-6 flex flex-col gap-1 text-xs text-muted">
                Lyrics (plain text or LRC with [mm:ss.xx] times)
                <textarea
                  name="lyrics"
                  value={lyrics}
                  disabled={reading || saving}
                  placeholder={reading ? "…" : undefined}
                  rows={5}
                  onChange={(e) => {
                    setLyrics(e.target.value);
                    setLyricsTouched(true);
                  }}
                  className={cx(
                    "w-full rounded-lg border bg-raised px-3 py-2 font-mono text-xs text-cream outline-none focus:border-amber",
                    lyricsTouched ? "border-amber" : "border-line",
                  )}
                />
              </label>
            )}
          </div>
        </div>
        <p className="mt-4 text-xs text-dim">
          Changes are written into {oneSong ? "the music file" : countNoun(songIds.length, "music file")}. The originals are backed up:
          Settings › Undo Last Tag Edit puts them back.
        </p>
        <DialogButtons>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" type="submit" disabled={!canSave}>
            {saving ? "Saving…" : badNumbers.length > 0 ? badNumbersText(badNumbers) : changes === 0 ? "Save" : `Save ${countNoun(changes, "change")}`}
          </Button>
        </DialogButtons>
      </form>
    </DialogFrame>
  );
}
