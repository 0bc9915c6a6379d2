// The store's starting state, for tests of the pure player modules.
import { initialPlayerState } from "../../src/player/initial-state";

export const INITIAL_STATE_FOR_TESTS = initialPlayerState();
