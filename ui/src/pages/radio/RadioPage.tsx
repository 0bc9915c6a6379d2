import { Link, Plus, Radio, Square, Star } from "lucide-react";
import { useState } from "react";
import { usePlayerStore } from "../../player/player";
import { useStored } from "../../hooks/use-stored";
import { Button, cx, EmptyState, PageHeader } from "../../shared";
import { AddStationDialog } from "./AddStationDialog";
import { StationBrowser } from "./StationBrowser";
import { StationRow } from "./StationRow";
import { sameStation } from "./stations";
import { useSavedStations } from "./use-saved-stations";

/** Internet radio: the saved stations, the directory search and adding by link. */
export function RadioPage() {
  const { saved, reload, save, remove } = useSavedStations();
  const [tab, setTab] = useStored("orvan.radioTab", "browse");
  const [adding, setAdding] = useState(false);
  const radio = usePlayerStore((s) => s.radio);
  const tuned = radio?.station ?? null;

  const tabs: { id: string; label: string }[] = [
    { id: "mine", label: saved.length > 0 ? `My Stations (${saved.length})` : "My Stations" },
    { id: "browse", label: "Browse" },
  ];
  const shown = tab === "mine" ? "mine" : "browse";

  return (
    <div>
      <PageHeader
        eyebrow="Internet Radio"
        title="Radio"
        meta="Live stations play through your Sound settings: EQ, bass, echo and 5.1."
        art={
          <div
            className="flex h-40 w-40 shrink-0 items-center justify-center rounded-2xl text-cream shadow-xl"
            style={{ background: "linear-gradient(135deg, #4fa3a5, #231b16)" }}
          >
            <Radio size={64} />
          </div>
        }
        actions={
          <>
            <Button onClick={() => setAdding(true)}>
              <Link size={15} /> Add by Link…
            </Button>
            {tuned && !saved.some((s) => sameStation(s, tuned)) ? (
              <Button className="max-w-72" title={`Save ${tuned.name}`} onClick={() => void save(tuned)}>
                <Plus size={15} className="shrink-0" /> <span className="truncate">Save {tuned.name}</span>
              </Button>
            ) : null}
            {tuned ? (
              <Button onClick={() => usePlayerStore.getState().stopRadio()}>
                <Square size={15} /> Stop Radio
              </Button>
            ) : null}
          </>
        }
      />
      <div role="tablist" className="mb-4 flex gap-1 border-b border-line px-8">
        {tabs.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={shown === t.id}
            onClick={() => setTab(t.id)}
            className={cx(
              "-mb-px border-b-2 px-3 pb-2 text-sm font-medium transition-colors",
              shown === t.id ? "border-amber text-cream" : "border-transparent text-muted hover:text-cream",
            )}
          >
            {t.label}
          </button>
        ))}
      </div>
      {shown === "mine" ? (
        saved.length === 0 ? (
          <EmptyState icon={<Star size={40} />} title="No saved stations yet">
            Browse the directory and press ☆ on stations you like, or add one by its link.
          </EmptyState>
        ) : (
          <div className="grid grid-cols-1 gap-1 px-8 pb-8 xl:grid-cols-2">
            {saved.map((s) => (
              <StationRow key={s.id} station={s} saved onRemove={(x) => void remove(x)} />
            ))}
          </div>
        )
      ) : (
        <StationBrowser saved={saved} onSave={(s) => void save(s)} />
      )}
      {adding ? (
        <AddStationDialog
          onClose={() => setAdding(false)}
          onAdded={(station) => {
            reload();
            setTab("mine");
            usePlayerStore.getState().playRadio(station);
          }}
        />
      ) : null}
    </div>
  );
}
