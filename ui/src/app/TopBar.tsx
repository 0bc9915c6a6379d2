import { useEffect, useRef, useState } from "react";
import { ChevronLeft, Search } from "lucide-react";
import { IconButton, X } from "../shared";
import { useAppStore } from "../stores/app-store";
import { FOCUS_SEARCH } from "./shortcuts";

/** Typing settles this long before the search runs. */
export const SEARCH_DELAY_MS = 140;

function SearchBox() {
  const query = useAppStore((s) => s.query);
  const [text, setText] = useState(query);
  const input = useRef<HTMLInputElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => setText(query), [query]);
  useEffect(() => {
    const focus = () => input.current?.focus();
    window.addEventListener(FOCUS_SEARCH, focus);
    return () => {
      window.removeEventListener(FOCUS_SEARCH, focus);
      if (timer.current) clearTimeout(timer.current);
    };
  }, []);

  const edit = (value: string) => {
    setText(value);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      if (value !== useAppStore.getState().query) useAppStore.getState().setQuery(value);
    }, SEARCH_DELAY_MS);
  };
  const clear = () => {
    if (timer.current) clearTimeout(timer.current);
    setText("");
    useAppStore.getState().setQuery("");
  };

  return (
    <div className="relative w-[min(420px,50%)]">
      <Search size={15} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-dim" />
      <input
        ref={input}
        type="search"
        value={text}
        spellCheck={false}
        placeholder="Search your music"
        aria-label="Search your music"
        onChange={(e) => edit(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Escape") {
            clear();
            input.current?.blur();
          }
        }}
        className="h-9 w-full rounded-full border border-line bg-raised pr-9 pl-9 text-sm text-cream outline-none placeholder:text-dim focus:border-amber [&::-webkit-search-cancel-button]:hidden"
      />
      {text ? (
        <button type="button" aria-label="Clear search" className="absolute top-1/2 right-3 -translate-y-1/2 text-dim hover:text-cream" onClick={clear}>
          <X size={14} />
        </button>
      ) : null}
    </div>
  );
}

export function TopBar() {
  const canGoBack = useAppStore((s) => s.history.length > 0);
  const back = useAppStore((s) => s.back);
  return (
    <div className="flex h-14 shrink-0 items-center gap-3 px-6" data-drag-region="">
      <IconButton label="Back" disabled={!canGoBack} onClick={back}>
        <ChevronLeft size={18} />
      </IconButton>
      <SearchBox />
    </div>
  );
}
