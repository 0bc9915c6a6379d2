// Every test file: a wait for what a test expects (waitFor, findBy…) and a test
// as a whole are bounded only by a safety net far above any real wait, so a
// loaded machine makes a test slower, never failed.
import { configure } from "@testing-library/react";

const STATE_WAIT_MS = 180_000;

configure({ asyncUtilTimeout: STATE_WAIT_MS });
