import { useState } from "react";
import { FolderOpen } from "lucide-react";
import { Button, Cassette } from "../shared";
import { useAppStore } from "../stores/app-store";
import { pickMusicFolder } from "../actions/folder-actions";

export function WelcomeScreen() {
  const [picking, setPicking] = useState(false);
  const skip = useAppStore((s) => s.skipWelcome);
  const pick = async () => {
    setPicking(true);
    try {
      await pickMusicFolder();
    } finally {
      setPicking(false);
    }
  };
  return (
    <div className="flex h-full flex-col bg-ink">
      <div className="h-11 shrink-0" data-drag-region="" />
      <div className="flex flex-1 flex-col items-center justify-center overflow-y-auto px-8 pb-12 text-center">
        <div className="w-full max-w-[380px]">
          <Cassette title="Orvanta" subtitle="Your music, on tape" seed={1} progress={0.35} spinning />
        </div>
        <h1 className="mt-8 font-display text-3xl font-bold">Welcome to Orvanta</h1>
        <p className="mt-3 max-w-md text-sm text-muted">
          Select your music folder to start. Orvanta reads the tags in your MP3, M4A, AAC, FLAC, WAV and OGG files and builds your library.
        </p>
        <div className="mt-6 flex gap-3">
          <Button variant="primary" disabled={picking} onClick={() => void pick()}>
            <FolderOpen size={16} /> Select Music Folder
          </Button>
          <Button variant="ghost" disabled={picking} onClick={skip}>
            Skip for now
          </Button>
        </div>
        <p className="mt-8 text-xs text-dim">
          Your files stay where they are. Nothing is moved, copied or uploaded.
          <br />
          Skipped? Choose your folder any time from Folders or Settings.
        </p>
      </div>
    </div>
  );
}
