import { useState } from "react";
import type { ReactNode } from "react";
import { AlertTriangle, Copy, FolderPlus, RefreshCw, Trash2, Undo2, WandSparkles, X } from "lucide-react";
import { api, Button, cx, formatMinutes, IconButton, open, PageHeader } from "../../shared";
import type { Settings } from "../../shared";
import { addFolders, pickMusicFolder } from "../../actions/folder-actions";
import { confirmRemoveLibraryFolder } from "../../actions/folder-browser-actions";
import { openCleanup } from "../../actions/tag-actions";
import { toastError, useAppStore } from "../../stores/app-store";
import { AboutSection } from "./AboutSection";
import { SongPathRow } from "./SongPathRow";
import { cleanupWords, purgeQuestion, SHORTCUT_HELP } from "./settings-texts";
import { useDuplicates, useLibraryStats, useMissingSongs, useTagUndo } from "./use-settings-data";
import type { LibraryStats } from "../../shared";

function SettingsCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="rounded-2xl border border-line bg-panel p-6" aria-label={title}>
      <h2 className="mb-4 text-[11px] font-semibold tracking-[0.18em] text-muted uppercase">{title}</h2>
      {children}
    </section>
  );
}

function Checkbox({ checked, label, hint, onChange }: { checked: boolean; label: string; hint?: string; onChange: (on: boolean) => void }) {
  return (
    <label className="flex items-start gap-3 text-sm">
      <input type="checkbox" className="mt-0.5 h-4 w-4 accent-amber" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      <span>
        {label}
        {hint ? <span className="block text-xs text-muted">{hint}</span> : null}
      </span>
    </label>
  );
}

const STARTING = { phase: "discovering", processed: 0, total: 0 } as const;

async function takeSettings(call: Promise<Settings>, report = true): Promise<void> {
  try {
    useAppStore.getState().setSettings(await call);
  } catch (e) {
    if (report) toastError(e);
  }
}

function MusicLibraryCard({ settings }: { settings: Settings | null }) {
  const scanning = useAppStore((s) => s.scan !== null);
  const folders = settings?.folders ?? [];
  const main = folders.length > 0;
  const addMore = async () => {
    try {
      const chosen = await open({ directory: true, multiple: true, title: "Add folders to your library" });
      const paths = chosen === null ? [] : Array.isArray(chosen) ? chosen : [chosen];
      if (paths.length > 0) await addFolders(paths);
    } catch (e) {
      toastError(e);
    }
  };
  const rescan = async () => {
    const app = useAppStore.getState();
    app.setScan({ ...STARTING });
    try {
      await api.rescan();
    } catch (e) {
      useAppStore.getState().setScan(null);
      toastError(e);
    }
  };
  return (
    <SettingsCard title="Music Library">
      {main ? (
        <ul className="mb-4 flex flex-col gap-1" aria-label="Library folders">
          {folders.map((path, i) => (
            <li key={path} className="flex items-center gap-3 rounded-lg bg-raised px-3 py-2" data-library-folder={path}>
              <span className="min-w-0 flex-1 truncate font-mono text-xs" title={path}>
                {path}
              </span>
              {i === 0 ? (
                <span className="rounded-full bg-amber/15 px-2 py-0.5 text-[11px] text-amber">Main</span>
              ) : (
                <IconButton label="Remove from library" onClick={() => confirmRemoveLibraryFolder(path)}>
                  <X size={15} />
                </IconButton>
              )}
            </li>
          ))}
        </ul>
      ) : (
        <p className="mb-4 text-sm text-muted">
          No music folder yet. Choose the folder where your songs live, or drag one from the file manager onto this window.
        </p>
      )}
      <div className="flex flex-wrap gap-2">
        {main ? (
          <>
            <Button onClick={() => void pickMusicFolder()}>Change Main Folder…</Button>
            <Button onClick={() => void addMore()}>
              <FolderPlus size={15} /> Add Folder…
            </Button>
          </>
        ) : (
          <Button variant="primary" onClick={() => void pickMusicFolder()}>
            Select Music Folder…
          </Button>
        )}
        <Button variant={main ? "primary" : "outline"} disabled={scanning || !main} onClick={() => void rescan()}>
          <RefreshCw size={15} className={cx(scanning && "animate-spin")} /> {scanning ? "Scanning…" : "Rescan Library"}
        </Button>
      </div>
      <div className="mt-4">
        <Checkbox
          checked={settings ? settings.watchEnabled : true}
          label="Automatically watch for new, changed and deleted files"
          onChange={(on) => void takeSettings(api.setWatchEnabled(on))}
        />
      </div>
    </SettingsCard>
  );
}

function LibraryCard({ stats }: { stats: LibraryStats | undefined }) {
  if (!stats) return <SettingsCard title="Library">{null}</SettingsCard>;
  const n = (v: number) => v.toLocaleString();
  const tiles: [string, string][] = [
    [n(stats.songs), "Songs"],
    [n(stats.albums), "Albums"],
    [n(stats.artists), "Artists"],
    [n(stats.playlists), "Playlists"],
    [formatMinutes(stats.duration), "of music"],
  ];
  return (
    <SettingsCard title="Library">
      <div className="grid grid-cols-2 gap-3 sm:grid-cols-5">
        {tiles.map(([value, label]) => (
          <div key={label} className="rounded-xl bg-raised p-3" data-library-tile={label}>
            <div className="font-display text-xl font-bold">{value}</div>
            <div className="text-xs text-muted">{label}</div>
          </div>
        ))}
      </div>
    </SettingsCard>
  );
}

function TagsCard({ settings }: { settings: Settings | null }) {
  const { canUndo, undo } = useTagUndo();
  // The words are read once: a later settings change does not overwrite typing.
  const [words, setWords] = useState(() => (settings?.cleanupPatterns ?? []).join("\n"));
  const [wordsFilled, setWordsFilled] = useState(settings !== null);
  if (!wordsFilled && settings) {
    setWordsFilled(true);
    setWords(settings.cleanupPatterns.join("\n"));
  }
  const saveWords = async () => {
    try {
      useAppStore.getState().setSettings(await api.setCleanupPatterns(cleanupWords(words)));
      useAppStore.getState().toast("Saved your cleanup words");
    } catch (e) {
      toastError(e);
    }
  };

  return (
    <SettingsCard title="Tags & Music Directors">
      <Checkbox
        checked={settings ? settings.composerFallback : true}
        label="Use the album artist as the music director when a file has no composer tag"
        hint="Tamil soundtracks usually credit the music director as the album artist."
        onChange={(on) => void takeSettings(api.setComposerFallback(on))}
      />
      <div className="mt-4 flex flex-wrap gap-2">
        <Button onClick={() => openCleanup()}>
          <WandSparkles size={15} /> Clean Up Tags…
        </Button>
        <Button variant="ghost" disabled={!canUndo} onClick={() => void undo()}>
          <Undo2 size={15} /> Undo Last Tag Edit
        </Button>
      </div>
      <p className="mt-3 text-xs text-muted">
        Removes download-site names, web addresses and bitrate labels (e.g. “- MassTamilan.com”, “[128kbps]”) from titles, artists and albums. Every change is
        shown before it's written, and the originals are backed up.
      </p>
      <label className="mt-4 block text-sm">
        Your own words to remove (one per line)
        <textarea
          className="mt-2 block h-28 w-full rounded-lg border border-line bg-raised p-3 font-mono text-xs text-cream outline-none focus:border-amber"
          placeholder={"Tamil Hits Collection\nDownloaded from MyFavouriteSite"}
          value={words}
          onChange={(e) => setWords(e.target.value)}
        />
      </label>
      <Button className="mt-2" onClick={() => void saveWords()}>
        Save words
      </Button>
    </SettingsCard>
  );
}

function MissingCard({ missing }: { missing: number | undefined }) {
  const { list, toggleList, purge: removeMissing } = useMissingSongs();
  const purge = () =>
    useAppStore.getState().openDialog({
      kind: "confirm",
      title: "Remove Missing Files",
      message: purgeQuestion(missing ?? 0),
      confirm: "Remove",
      onConfirm: removeMissing,
    });
  return (
    <SettingsCard title="Missing Files">
      {missing === undefined ? null : missing > 0 ? (
        <>
          <p className="flex items-center gap-2 text-sm">
            <AlertTriangle size={16} className="shrink-0 text-amber" />
            {`${missing.toLocaleString()} ${missing === 1 ? "song" : "songs"} can't be found on disk. Moved files are re-linked automatically when found.`}
          </p>
          <div className="mt-3 flex gap-2">
            <Button onClick={() => void toggleList()}>{list ? "Hide" : "Show"}</Button>
            <Button variant="danger" onClick={purge}>
              <Trash2 size={15} /> Remove from Library
            </Button>
          </div>
          {list ? (
            <div className="mt-3 max-h-80 divide-y divide-line overflow-auto rounded-lg border border-line" data-missing-list="">
              {list.map((s) => (
                <SongPathRow key={s.id} song={s} />
              ))}
            </div>
          ) : null}
        </>
      ) : (
        <p className="text-sm text-muted">Every song in the library is where it should be.</p>
      )}
    </SettingsCard>
  );
}

function DuplicatesCard() {
  const { groups, find } = useDuplicates();
  return (
    <SettingsCard title="Duplicates">
      <p className="text-sm text-muted">Find songs that share a title, artist and length. Nothing is deleted. Use Show in File Manager to tidy up.</p>
      <Button className="mt-3" onClick={() => void find()}>
        <Copy size={15} /> Find Duplicates
      </Button>
      {groups ? (
        groups.length === 0 ? (
          <p className="mt-3 text-sm text-muted">No duplicates found.</p>
        ) : (
          <div className="mt-3 flex max-h-[28rem] flex-col gap-2 overflow-auto" data-duplicates="">
            {groups.map((g, i) => (
              <div key={i} className="divide-y divide-line rounded-lg border border-line">
                {g.map((s) => (
                  <SongPathRow key={s.id} song={s} />
                ))}
              </div>
            ))}
          </div>
        )
      ) : null}
    </SettingsCard>
  );
}

function ShortcutsCard() {
  return (
    <SettingsCard title="Keyboard Shortcuts">
      <dl className="grid gap-x-8 gap-y-2 text-sm sm:grid-cols-2">
        {SHORTCUT_HELP.map(([keys, meaning]) => (
          <div key={keys} className="flex items-center gap-3">
            <dt>
              <kbd className="rounded-md border border-line bg-raised px-2 py-0.5 font-mono text-xs">{keys}</kbd>
            </dt>
            <dd className="text-muted">{meaning}</dd>
          </div>
        ))}
      </dl>
    </SettingsCard>
  );
}

/** Library folders, scanning, tags, missing songs, duplicates, shortcuts and About. */
export function SettingsPage() {
  const settings = useAppStore((s) => s.settings);
  const stats = useLibraryStats();
  return (
    <div>
      <PageHeader title="Settings" />
      <div className="flex max-w-4xl flex-col gap-5 px-8 pb-12">
        <MusicLibraryCard settings={settings} />
        <LibraryCard stats={stats} />
        <TagsCard settings={settings} />
        <MissingCard missing={stats?.missing} />
        <DuplicatesCard />
        <ShortcutsCard />
        <SettingsCard title="About">
          <AboutSection />
        </SettingsCard>
      </div>
    </div>
  );
}
