// Saving a mixtape's cover picture as a PNG file the user chooses.
import { api, save } from "../../shared";
import { errorText } from "../../stores/toasts";
import { useAppStore } from "../../stores/app-store";
import { coverFileName, pngPath, renderCoverPng } from "../../playlists/cover";

export async function saveMixtapeCover(svg: SVGSVGElement, name: string): Promise<void> {
  const app = useAppStore.getState();
  try {
    const bytes = await renderCoverPng(svg, 2);
    const path = await save({
      title: "Save Mixtape Cover",
      defaultPath: coverFileName(name),
      filters: [{ name: "PNG image", extensions: ["png"] }],
    });
    if (!path) return;
    await api.savePng(pngPath(path), bytes);
    app.toast("Cover saved");
  } catch (e) {
    app.toast(`Couldn't save the cover: ${errorText(e)}`, "error");
  }
}
