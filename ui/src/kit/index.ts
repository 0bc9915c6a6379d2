// The interface kit both windows share: formatters, artwork colours, the
// cassette side split and the common components.
export { formatTime, formatMinutes, countNoun } from "./format";
export { shuffle } from "./shuffle";
export { PALETTE, seedHash, paletteColor } from "./palette";
export { splitHalves } from "./tape";
export type { HasDuration } from "./tape";
export { fileSrc } from "./file-src";
export { cx } from "./cx";
export { Play, Pause, SkipBack, SkipForward, X, createLucideIcon } from "./icons";
export type { LucideIcon, LucideProps } from "./icons";
export { Button } from "./components/Button";
export type { ButtonProps, ButtonVariant } from "./components/Button";
export { IconButton } from "./components/IconButton";
export { PageHeader } from "./components/PageHeader";
export { EmptyState } from "./components/EmptyState";
export { Section } from "./components/Section";
export { Select } from "./components/Select";
export type { SelectOption } from "./components/Select";
export { Slider } from "./components/Slider";
export { Artwork } from "./components/Artwork";
export { Cassette } from "./components/Cassette";
export type { CassetteFrame, CassetteProps } from "./components/Cassette";
export { rememberFocus } from "./focus-return";
export { tabStep, tabStops } from "./tab-cycle";
export type { TabStep } from "./tab-cycle";
export { useKeptFocus } from "./use-kept-focus";
