// The smart-playlist rule editor's model: the fields, operators and sorts it
// offers, a new rule for a field, reading stored rules and the rules it saves.
// Every field and operator here is one the native rule translation takes.

export type SmartFieldType = "text" | "number" | "bool" | "date";
export type SmartMatch = "all" | "any";

export interface SmartRule {
  field: string;
  op: string;
  value: string | number | boolean;
}

export interface SmartRules {
  match: SmartMatch;
  rules: SmartRule[];
  sort: string;
  limit: number | null;
}

export interface Choice {
  value: string;
  label: string;
}

export const SMART_FIELDS: readonly (Choice & { type: SmartFieldType })[] = [
  { value: "title", label: "Title", type: "text" },
  { value: "artist", label: "Artist", type: "text" },
  { value: "album", label: "Album", type: "text" },
  { value: "genre", label: "Genre", type: "text" },
  { value: "path", label: "File path", type: "text" },
  { value: "composer", label: "Music director", type: "text" },
  { value: "rating", label: "Rating (stars)", type: "number" },
  { value: "year", label: "Year", type: "number" },
  { value: "duration", label: "Length (seconds)", type: "number" },
  { value: "play_count", label: "Play count", type: "number" },
  { value: "favorite", label: "Favourite", type: "bool" },
  { value: "date_added", label: "Date added", type: "date" },
  { value: "last_played", label: "Last played", type: "date" },
];

export const SMART_OPS: Readonly<Record<SmartFieldType, readonly Choice[]>> = {
  text: [
    { value: "is", label: "is" },
    { value: "is_not", label: "is not" },
    { value: "contains", label: "contains" },
    { value: "not_contains", label: "does not contain" },
    { value: "starts_with", label: "starts with" },
  ],
  number: [
    { value: "eq", label: "=" },
    { value: "neq", label: "≠" },
    { value: "gte", label: "≥" },
    { value: "lte", label: "≤" },
    { value: "gt", label: ">" },
    { value: "lt", label: "<" },
  ],
  bool: [{ value: "is", label: "is" }],
  date: [
    { value: "within_days", label: "in the last (days)" },
    { value: "not_within_days", label: "not in the last (days)" },
  ],
};

export const SMART_SORTS: readonly Choice[] = [
  { value: "album", label: "Album order" },
  { value: "title", label: "Title" },
  { value: "artist", label: "Artist" },
  { value: "year", label: "Year (newest first)" },
  { value: "date_added", label: "Recently added" },
  { value: "play_count", label: "Most played" },
  { value: "last_played", label: "Recently played" },
  { value: "rating", label: "Highest rated" },
  { value: "random", label: "Random" },
];

/** A field's type; a field the table does not know counts as text. */
export function fieldType(field: string): SmartFieldType {
  return SMART_FIELDS.find((f) => f.value === field)?.type ?? "text";
}

/** The operators a field offers (the date added is never "not in the last"). */
export function fieldOps(field: string): readonly Choice[] {
  const ops = SMART_OPS[fieldType(field)];
  return field === "date_added" ? ops.slice(0, 1) : ops;
}

/** A fresh rule for a field: its first operator and the type's starting value. */
export function newSmartRule(field: string): SmartRule {
  const type = fieldType(field);
  const value = type === "text" ? "" : type === "bool" ? true : type === "date" ? 30 : 1990;
  return { field, op: fieldOps(field)[0].value, value };
}

/** What a new smart playlist starts with: the songs of the 1990s. */
export function defaultSmartRules(): SmartRules {
  return {
    match: "all",
    rules: [
      { field: "year", op: "gte", value: 1990 },
      { field: "year", op: "lte", value: 1999 },
    ],
    sort: "album",
    limit: null,
  };
}

/** The number a number input's text stands for: an emptied or unreadable input is 0. */
export function inputNumber(text: string): number {
  const n = Number(text);
  return Number.isFinite(n) ? n : 0;
}

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

/**
 * Stored rules as the editor shows them; text that does not read, or a
 * playlist without rules, starts like a new one. Each rule keeps only what the
 * editor can show: an operator its field does not take becomes the field's
 * first, and a value of the wrong kind the type's starting value.
 */
export function readSmartRules(text: string | null | undefined): SmartRules {
  if (!text) return defaultSmartRules();
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return defaultSmartRules();
  }
  if (!isObject(raw)) return defaultSmartRules();
  const rules: SmartRule[] = [];
  for (const r of Array.isArray(raw.rules) ? raw.rules : []) {
    if (!isObject(r) || typeof r.field !== "string") continue;
    const fresh = newSmartRule(r.field);
    const ops = fieldOps(r.field);
    const op = typeof r.op === "string" && ops.some((o) => o.value === r.op) ? r.op : fresh.op;
    const type = fieldType(r.field);
    let value = fresh.value;
    if (type === "text" && typeof r.value === "string") value = r.value;
    else if (type === "bool" && typeof r.value === "boolean") value = r.value;
    else if ((type === "number" || type === "date") && typeof r.value === "number" && Number.isFinite(r.value)) value = r.value;
    rules.push({ field: r.field, op, value });
  }
  const limit = typeof raw.limit === "number" && Number.isInteger(raw.limit) && raw.limit > 0 ? raw.limit : null;
  return {
    match: raw.match === "any" ? "any" : "all",
    rules,
    sort: typeof raw.sort === "string" && raw.sort !== "" ? raw.sort : "album",
    limit,
  };
}

/** A limit input's text: a whole number above 0, else no limit. */
export function readLimit(text: string): number | null {
  if (text.trim() === "") return null;
  const n = Math.floor(Number(text));
  return Number.isFinite(n) && n > 0 ? n : null;
}

/**
 * The rules as saved: text rules whose value is blank are left out, number
 * values are finite numbers, and a limit that is not a whole number above 0
 * becomes no limit.
 */
export function rulesForSaving(rules: SmartRules): SmartRules {
  const kept: SmartRule[] = [];
  for (const r of rules.rules) {
    const type = fieldType(r.field);
    if (type === "text") {
      const text = String(r.value);
      if (text.trim() === "") continue;
      kept.push({ ...r, value: text });
    } else if (type === "bool") {
      kept.push({ ...r, value: r.value === true });
    } else {
      const n = typeof r.value === "number" ? r.value : inputNumber(String(r.value));
      kept.push({ ...r, value: Number.isFinite(n) ? n : 0 });
    }
  }
  const limit = typeof rules.limit === "number" && Number.isFinite(rules.limit) ? Math.floor(rules.limit) : 0;
  return { match: rules.match === "any" ? "any" : "all", rules: kept, sort: rules.sort || "album", limit: limit > 0 ? limit : null };
}

/** The name a smart playlist is saved under. */
export function smartPlaylistName(typed: string, previous?: string): string {
  const name = typed.trim();
  if (name !== "") return name;
  return previous ?? "Smart Playlist";
}
