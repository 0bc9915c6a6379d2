import { Radio } from "lucide-react";
import { useState } from "react";
import type { Station } from "../../api";
import { cx, paletteColor } from "../../shared";
import { stationHash } from "./stations";

export interface StationArtProps {
  station: Pick<Station, "name" | "favicon">;
  /** Size classes, such as "h-12 w-12". */
  className?: string;
}

/** The station's icon, or a coloured tile with a radio when it has none or it fails to load. */
export function StationArt({ station, className }: StationArtProps) {
  const [failed, setFailed] = useState<string | null>(null);
  const favicon = station.favicon;
  if (favicon && failed !== favicon) {
    return (
      <img
        src={favicon}
        alt=""
        loading="lazy"
        referrerPolicy="no-referrer"
        draggable={false}
        onError={() => setFailed(favicon)}
        className={cx("rounded bg-cream object-contain p-1", className)}
      />
    );
  }
  return (
    <div
      data-testid="station-tile"
      className={cx("flex items-center justify-center rounded text-cream/90 [container-type:size]", className)}
      style={{ background: `linear-gradient(135deg, ${paletteColor(stationHash(station.name))}, #2a211b)` }}
    >
      <Radio className="h-1/2 w-1/2" />
    </div>
  );
}
