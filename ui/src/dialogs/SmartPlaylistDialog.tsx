import { useEffect, useId, useRef, useState } from "react";
import { Plus, Trash2 } from "lucide-react";
import { api, Button, IconButton } from "../shared";
import { DialogButtons, DialogFrame } from "./DialogFrame";
import { toastError, useAppStore } from "../stores/app-store";
import type { Playlist } from "../api/records";
import {
  fieldOps,
  fieldType,
  inputNumber,
  newSmartRule,
  readLimit,
  readSmartRules,
  rulesForSaving,
  smartPlaylistName,
  SMART_FIELDS,
  SMART_SORTS,
} from "../playlists/smart-rules";
import type { SmartRule, SmartRules } from "../playlists/smart-rules";

const FIELD =
  "h-9 rounded-lg border border-line bg-raised px-2 text-sm text-cream outline-none focus:border-amber";

function RuleRow({
  rule,
  genresId,
  onChange,
  onRemove,
}: {
  rule: SmartRule;
  genresId: string;
  onChange: (rule: SmartRule) => void;
  onRemove: () => void;
}) {
  const type = fieldType(rule.field);
  return (
    <div className="flex items-center gap-2" data-smart-rule="">
      <select aria-label="Field" className={FIELD + " w-40 shrink-0"} value={rule.field} onChange={(e) => onChange(newSmartRule(e.target.value))}>
        {SMART_FIELDS.some((f) => f.value === rule.field) ? null : <option value={rule.field}>{rule.field}</option>}
        {SMART_FIELDS.map((f) => (
          <option key={f.value} value={f.value}>
            {f.label}
          </option>
        ))}
      </select>
      <select aria-label="Operator" className={FIELD + " w-36 shrink-0"} value={rule.op} onChange={(e) => onChange({ ...rule, op: e.target.value })}>
        {fieldOps(rule.field).map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
      {type === "bool" ? (
        <select aria-label="Value" className={FIELD + " min-w-0 flex-1"} value={rule.value ? "yes" : "no"} onChange={(e) => onChange({ ...rule, value: e.target.value === "yes" })}>
          <option value="yes">yes</option>
          <option value="no">no</option>
        </select>
      ) : type === "text" ? (
        <input
          aria-label="Value"
          className={FIELD + " min-w-0 flex-1"}
          value={String(rule.value)}
          list={rule.field === "genre" ? genresId : undefined}
          onChange={(e) => onChange({ ...rule, value: e.target.value })}
        />
      ) : (
        <input
          aria-label="Value"
          type="number"
          className={FIELD + " min-w-0 flex-1"}
          value={String(rule.value)}
          onChange={(e) => onChange({ ...rule, value: inputNumber(e.target.value) })}
        />
      )}
      <IconButton label="Remove rule" onClick={onRemove}>
        <Trash2 size={15} />
      </IconButton>
    </div>
  );
}

/** Creates a smart playlist, or edits the rules and name of one. */
export function SmartPlaylistDialog({ playlist: given, onClose }: { playlist?: Playlist; onClose: () => void }) {
  // The store's copy is the newest (the rules may have been edited since the page read them).
  const playlist = given ? (useAppStore.getState().playlists.find((p) => p.id === given.id) ?? given) : undefined;
  const [name, setName] = useState(playlist?.name ?? "");
  const [rules, setRules] = useState<SmartRules>(() => readSmartRules(playlist?.rules));
  const [limitText, setLimitText] = useState(rules.limit === null ? "" : String(rules.limit));
  const [genres, setGenres] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  const genresId = useId();
  const nameInput = useRef<HTMLInputElement>(null);

  useEffect(() => {
    nameInput.current?.focus();
    let live = true;
    api.genres().then(
      (list) => live && setGenres(list),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);

  const setRule = (i: number, rule: SmartRule) => setRules((r) => ({ ...r, rules: r.rules.map((x, j) => (j === i ? rule : x)) }));
  const removeRule = (i: number) => setRules((r) => ({ ...r, rules: r.rules.filter((_, j) => j !== i) }));

  const submit = async () => {
    if (saving) return;
    const saved = rulesForSaving({ ...rules, limit: readLimit(limitText) });
    setSaving(true);
    try {
      const result: Playlist = playlist
        ? await api.updatePlaylist(playlist.id, smartPlaylistName(name, playlist.name), saved)
        : await api.createPlaylist(smartPlaylistName(name), "smart", saved);
      const app = useAppStore.getState();
      app.bumpLibrary();
      app.go({ name: "playlist", id: result.id });
      onClose();
    } catch (e) {
      // Refused: the dialog stays open with what was typed, and nothing is stored.
      toastError(e);
      setSaving(false);
    }
  };

  return (
    <DialogFrame title={playlist ? "Edit Smart Playlist" : "New Smart Playlist"} wide onClose={onClose}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <input
          ref={nameInput}
          aria-label="Name"
          value={name}
          onChange={(e) => setName(e.target.value)}
          placeholder="Name, e.g. 1990s Tamil"
          className="h-10 w-full rounded-lg border border-line bg-raised px-3 text-sm text-cream outline-none focus:border-amber"
        />
        <div className="mt-4 flex items-center gap-2 text-sm text-muted">
          Match
          <select aria-label="Match" className={FIELD} value={rules.match} onChange={(e) => setRules((r) => ({ ...r, match: e.target.value === "any" ? "any" : "all" }))}>
            <option value="all">all</option>
            <option value="any">any</option>
          </select>
          of these rules:
        </div>
        <div className="mt-3 flex flex-col gap-2">
          {rules.rules.map((rule, i) => (
            <RuleRow key={i} rule={rule} genresId={genresId} onChange={(r) => setRule(i, r)} onRemove={() => removeRule(i)} />
          ))}
        </div>
        <datalist id={genresId}>
          {genres.map((g) => (
            <option key={g} value={g} />
          ))}
        </datalist>
        <Button className="mt-3" variant="ghost" onClick={() => setRules((r) => ({ ...r, rules: [...r.rules, newSmartRule("genre")] }))}>
          <Plus size={15} /> Add rule
        </Button>
        <div className="mt-4 flex flex-wrap items-center gap-2 text-sm text-muted">
          <label className="flex items-center gap-2">
            Order by
            <select className={FIELD} value={rules.sort || "album"} onChange={(e) => setRules((r) => ({ ...r, sort: e.target.value }))}>
              {SMART_SORTS.map((s) => (
                <option key={s.value} value={s.value}>
                  {s.label}
                </option>
              ))}
            </select>
          </label>
          <label className="ml-4 flex items-center gap-2">
            Limit to
            <input type="number" min={0} placeholder="no limit" className={FIELD + " w-24"} value={limitText} onChange={(e) => setLimitText(e.target.value)} />
            songs
          </label>
        </div>
        <p className="mt-3 text-xs text-dim">Smart playlists update automatically whenever the library changes.</p>
        <DialogButtons>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" type="submit" disabled={saving}>
            {playlist ? "Save" : "Create"}
          </Button>
        </DialogButtons>
      </form>
    </DialogFrame>
  );
}
