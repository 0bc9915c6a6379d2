import { useState } from "react";
import { Button, Cassette } from "../shared";
import { useAppStore } from "../stores/app-store";
import { pickMusicFolder } from "../actions/folder-actions";

export function BlankTape() {
  const [picking, setPicking] = useState(false);
  const pick = async () => {
    setPicking(true);
    try {
      await pickMusicFolder();
    } finally {
      setPicking(false);
    }
  };
  return (
    <div className="flex flex-col items-center px-8 py-16 text-center">
      <div className="w-full max-w-[340px]">
        <Cassette title="Blank tape" subtitle="No music folder yet" seed={3} progress={0} />
      </div>
      <h1 className="mt-8 font-display text-2xl font-bold">Choose your music folder</h1>
      <p className="mt-3 max-w-md text-sm text-muted">
        Pick the folder where your songs live and Orvanta builds your library from it. You can also drag a folder from the file manager onto this window.
      </p>
      <div className="mt-6 flex gap-3">
        <Button variant="primary" disabled={picking} onClick={() => void pick()}>
          Select Music Folder
        </Button>
        <Button onClick={() => useAppStore.getState().go({ name: "radio" })}>Listen to Radio</Button>
      </div>
      <p className="mt-8 text-xs text-dim">Your files stay where they are. Nothing is moved, copied or uploaded.</p>
    </div>
  );
}
