import { Loader2, Radio, Search } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import type { Station } from "../../api";
import { useReveal } from "../../hooks/use-reveal";
import { useStored } from "../../hooks/use-stored";
import { api, Button, cx, EmptyState } from "../../shared";
import { errorText } from "../../stores/toasts";
import { StationRow } from "./StationRow";
import { chipLabel, DIRECTORY_WEB_ADDRESS, directoryFailureLine, RADIO_SUGGESTIONS, sameStation } from "./stations";

export interface StationBrowserProps {
  saved: Station[];
  onSave: (station: Station) => void;
}

type Results = { query: string; stations: Station[] } | { query: string; error: string } | null;

/** The directory search: a field, quick-search chips and the results. */
export function StationBrowser({ saved, onSave }: StationBrowserProps) {
  const [query, setQuery] = useStored("orvan.radioQuery", "tamil");
  const [text, setText] = useState(query);
  const [results, setResults] = useState<Results>(null);
  // The answer to a search the user made is brought into view (not the one the
  // page shows when it opens): its first station, or the message in its place.
  const asked = useRef(false);
  const answer = useRef<HTMLDivElement>(null);
  const reveal = useReveal();
  const revealAnswer = useCallback(() => reveal(answer.current?.querySelector("[data-station-row]") ?? answer.current), [reveal]);

  useEffect(() => {
    let live = true;
    setResults(null);
    api.radioSearch(query).then(
      (stations) => {
        if (live) setResults({ query, stations });
      },
      (e) => {
        if (live) setResults({ query, error: errorText(e) });
      },
    );
    return () => {
      live = false;
    };
  }, [query]);

  useEffect(() => {
    if (results === null || !asked.current) return;
    asked.current = false;
    revealAnswer();
  }, [results, revealAnswer]);

  const search = (value: string) => {
    setText(value);
    const wanted = value.trim();
    if (wanted === "") return;
    // The same search again: its answer, when there is one, is shown as it is.
    if (wanted === query && results !== null) revealAnswer();
    else asked.current = true;
    setQuery(wanted);
  };

  return (
    <div className="px-8 pb-8">
      <form
        className="flex gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          search(text);
        }}
      >
        <div className="relative flex-1">
          <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-dim" />
          <input
            type="search"
            aria-label="Search stations"
            placeholder="Station name, language or genre"
            value={text}
            onChange={(e) => setText(e.target.value)}
            className="h-10 w-full rounded-full border border-line bg-raised pr-4 pl-9 text-sm text-cream outline-none focus:border-amber"
          />
        </div>
        <Button variant="primary" type="submit">
          Search
        </Button>
      </form>
      <div className="mt-3 flex flex-wrap gap-2">
        {RADIO_SUGGESTIONS.map((word) => (
          <button
            key={word}
            type="button"
            aria-pressed={word === query}
            onClick={() => search(word)}
            className={cx(
              "h-7 rounded-full border px-3 text-xs transition-colors",
              word === query ? "border-amber bg-amber/15 text-amber" : "border-line text-muted hover:text-cream",
            )}
          >
            {chipLabel(word)}
          </button>
        ))}
      </div>
      <div ref={answer} className="mt-6">
        {results === null ? (
          <div className="flex justify-center py-16 text-muted" role="status" aria-label="Searching">
            <Loader2 size={28} className="animate-spin" />
          </div>
        ) : "error" in results ? (
          <EmptyState icon={<Radio size={40} />} title="Couldn't load stations">
            <p>{directoryFailureLine(results.error)}</p>
            <p className="mt-2 text-xs break-words text-dim" data-error-detail="">
              {results.error}
            </p>
          </EmptyState>
        ) : results.stations.length === 0 ? (
          <EmptyState icon={<Radio size={40} />} title={`No stations for “${results.query}”`}>
            Try a language, a genre or part of a station's name.
          </EmptyState>
        ) : (
          <div className="grid grid-cols-1 gap-1 xl:grid-cols-2">
            {results.stations.map((s) => (
              <StationRow
                key={s.uuid ?? s.url}
                station={s}
                saved={saved.some((m) => sameStation(m, s))}
                onSave={onSave}
              />
            ))}
          </div>
        )}
      </div>
      <p className="mt-6 text-xs text-dim">
        Station list from the community-run Radio Browser directory ({DIRECTORY_WEB_ADDRESS})
      </p>
    </div>
  );
}
