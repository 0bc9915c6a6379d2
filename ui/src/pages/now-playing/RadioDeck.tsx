import { Radio } from "lucide-react";
import { Button, Cassette } from "../../shared";
import { usePlayerStore } from "../../player/player";
import { useAppStore } from "../../stores/app-store";
import type { RadioState } from "../../player/store";
import { Spectrum } from "./Spectrum";

/** The deck while a radio station plays. */
export function RadioDeck({ radio }: { radio: RadioState }) {
  const playing = usePlayerStore((s) => s.isPlaying);
  const name = radio.station.name;
  return (
    <div className="flex flex-col items-center px-8 pt-6 pb-10">
      <Cassette
        title={name}
        subtitle={radio.status === "connecting" ? "Tuning in…" : "Live radio"}
        seed={name.length}
        tape="LIVE"
        spinning={playing}
        progress={0.5}
        className="w-[90%] max-w-[640px] drop-shadow-2xl"
      />
      <Spectrum className="mt-4 h-28 w-[90%] max-w-[640px]" />
      <h1 className="mt-4 max-w-full truncate text-center font-display text-3xl font-bold">{radio.title || name}</h1>
      <Button variant="outline" className="mt-4" onClick={() => useAppStore.getState().go({ name: "radio" })}>
        <Radio size={15} /> {name}
      </Button>
    </div>
  );
}
