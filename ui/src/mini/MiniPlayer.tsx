import { useEffect } from "react";
import { cx } from "../shared";

// The mini player window. The page background is the panel colour.
export function MiniPlayer() {
  useEffect(() => {
    document.body.classList.add("mini");
    return () => document.body.classList.remove("mini");
  }, []);
  return <div className={cx("h-full w-full bg-panel")} data-window="mini" />;
}
