// The store's starting state, for tests of the pure player modules.
export { INITIAL_PLAYER_STATE as INITIAL_STATE_FOR_TESTS } from "../../src/player/initial-state";
