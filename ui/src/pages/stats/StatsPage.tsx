import type { ReactNode } from "react";
import { BarChart3 } from "lucide-react";
import { Button, cx, EmptyState, formatMinutes, PageHeader, Play } from "../../shared";
import { player } from "../../player/player";
import { useStored } from "../../hooks/use-stored";
import { ListeningHeatmap } from "./ListeningHeatmap";
import { bucketLabel, nothingPlayedTitle, readPeriod, STATS_PERIOD_KEY, STATS_PERIODS } from "./stats-math";
import type { Bucket, StatsPeriod } from "./stats-math";
import { TimelineChart } from "./TimelineChart";
import { TopItemList, TopSongList } from "./TopLists";
import { useListeningStats } from "./use-listening-stats";
import type { ListeningStats, TimelinePoint } from "../../shared";
export type { ListeningStats };

function Card({ title, subtitle, action, children, className }: { title: string; subtitle?: string; action?: ReactNode; children: ReactNode; className?: string }) {
  return (
    <section className={cx("rounded-2xl border border-line bg-panel p-5", className)} aria-label={title}>
      <div className="mb-4 flex items-start justify-between gap-4">
        <div>
          <h2 className="font-display text-base font-semibold">{title}</h2>
          {subtitle ? <p className="text-xs text-muted">{subtitle}</p> : null}
        </div>
        {action}
      </div>
      {children}
    </section>
  );
}

function Tile({ label, value, wide }: { label: string; value: string; wide?: boolean }) {
  return (
    <div className={cx("rounded-2xl border border-line bg-panel p-5", wide && "col-span-2")} data-stat-tile={label}>
      <div className={cx("font-display font-bold text-cream", wide ? "text-4xl" : "text-2xl")}>{value}</div>
      <div className="mt-1 text-xs text-muted">{label}</div>
    </div>
  );
}

function TimelineTable({ timeline, bucket }: { timeline: TimelinePoint[]; bucket: Bucket }) {
  return (
    <details className="mt-3 text-sm">
      <summary className="cursor-pointer text-muted">Show as table</summary>
      <div className="mt-2 max-h-64 overflow-auto">
        <table className="w-full text-left text-xs tabular-nums">
          <thead className="text-muted">
            <tr>
              <th className="py-1">{bucket === "day" ? "Day" : "Month"}</th>
              <th>Plays</th>
              <th>Time</th>
            </tr>
          </thead>
          <tbody>
            {timeline.map((p) => (
              <tr key={p.label}>
                <td className="py-0.5">{bucketLabel(p.label, true)}</td>
                <td>{p.plays}</td>
                <td>{p.seconds > 0 ? formatMinutes(p.seconds) : "–"}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </details>
  );
}

function StatsBody({ stats, period }: { stats: ListeningStats; period: StatsPeriod }) {
  if (stats.plays === 0) {
    return (
      <EmptyState icon={<BarChart3 size={40} />} title={nothingPlayedTitle(period)}>
        Your stats fill in as you listen.
      </EmptyState>
    );
  }
  const n = (v: number) => v.toLocaleString();
  return (
    <div className="flex flex-col gap-5 px-8 pb-10">
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-5">
        <Tile label="Listening time" value={formatMinutes(stats.seconds)} wide />
        <Tile label="Plays" value={n(stats.plays)} />
        <Tile label="Different songs" value={n(stats.songs)} />
        <Tile label="Days you listened" value={n(stats.activeDays)} />
      </div>
      <Card title={stats.bucket === "day" ? "Plays per day" : "Plays per month"}>
        <TimelineChart buckets={stats.timeline} bucket={stats.bucket} />
        <TimelineTable timeline={stats.timeline} bucket={stats.bucket} />
      </Card>
      <div className="grid gap-5 xl:grid-cols-2">
        <Card title="When you listen" subtitle="Plays by day of the week and hour">
          <ListeningHeatmap grid={stats.heatmap} />
        </Card>
        <Card title="Top songs">
          <TopSongList songs={stats.topSongs.map((t) => t.song)} plays={stats.topSongs.map((t) => t.plays)} />
        </Card>
      </div>
      <div className="grid gap-5 lg:grid-cols-3">
        <Card title="Top artists">
          <TopItemList items={stats.topArtists} route="artist" empty="No artists yet." />
        </Card>
        <Card title="Top music directors">
          <TopItemList items={stats.topComposers} route="composer" empty="No music directors tagged yet." />
        </Card>
        <Card title="Top albums">
          <TopItemList items={stats.topAlbums} route="album" empty="No albums yet." />
        </Card>
      </div>
      {stats.forgotten.length > 0 ? (
        <Card
          title="Forgotten favourites"
          subtitle="Favourites and 4★+ songs you haven't played in over a year"
          action={
            <Button variant="primary" onClick={() => player.playSongs(stats.forgotten, 0, { shuffle: true })}>
              <Play size={15} className="fill-current" /> Play them all
            </Button>
          }
        >
          <TopSongList songs={stats.forgotten} />
        </Card>
      ) : null}
    </div>
  );
}

/** Listening statistics of the last 30 days, 12 months or all time. */
export function StatsPage() {
  const [stored, setStored] = useStored(STATS_PERIOD_KEY, "month");
  const period = readPeriod(stored);
  const { stats, stale } = useListeningStats(period);
  return (
    <div>
      <PageHeader eyebrow="Your listening" title="Listening Stats" meta="Counted when you've heard half a song (or 30 seconds). Radio isn't counted." />
      <div role="radiogroup" aria-label="Period" className="mx-8 mb-6 inline-flex rounded-full border border-line p-0.5">
        {STATS_PERIODS.map((p) => (
          <button
            key={p.value}
            type="button"
            role="radio"
            aria-checked={p.value === period}
            className={cx("h-8 rounded-full px-4 text-sm", p.value === period ? "bg-amber text-ink" : "text-muted hover:text-cream")}
            onClick={() => setStored(p.value)}
          >
            {p.label}
          </button>
        ))}
      </div>
      {stats ? (
        <div style={{ opacity: stale ? 0.6 : 1 }} data-stats-body="">
          <StatsBody stats={stats} period={readPeriod(stats.period)} />
        </div>
      ) : null}
    </div>
  );
}
