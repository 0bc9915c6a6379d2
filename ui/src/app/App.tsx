import { cx } from "../shared";

// The main window's interface. Its views are added as they are built; until
// then it is an empty frame on the page background.
export default function App() {
  return <div className={cx("h-full w-full bg-ink")} data-window="main" />;
}
