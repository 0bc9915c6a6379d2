// The icons the kit shares with both windows, and Lucide's factory for the rest.
export { Play, Pause, SkipBack, SkipForward, X, createLucideIcon } from "lucide-react";
export type { LucideIcon, LucideProps } from "lucide-react";
