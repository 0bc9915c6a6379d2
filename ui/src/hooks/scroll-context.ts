import { createContext } from "react";

/** The main scroll area's element, for lists that draw only their visible rows. */
export const ScrollContext = createContext<HTMLElement | null>(null);
