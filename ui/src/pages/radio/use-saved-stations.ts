// The radio page's saved stations ("My Stations"): the list, asked like every
// library view, and saving and removing a station, each followed by a fresh list.
import type { Station } from "../../api";
import { useLibraryQuery } from "../../hooks/use-library-query";
import { api } from "../../shared";
import { toastError, useAppStore } from "../../stores/app-store";

const fetchStations = (): Promise<Station[]> => api.radioStations();

export interface SavedStations {
  /** Empty until the first answer. */
  saved: Station[];
  reload: () => void;
  save: (station: Station) => Promise<void>;
  remove: (station: Station) => Promise<void>;
}

export function useSavedStations(): SavedStations {
  const { data, reload } = useLibraryQuery(fetchStations, []);
  const saved = data ?? [];

  const save = async (station: Station) => {
    try {
      await api.radioSave(station);
      useAppStore.getState().toast(`Added ${station.name} to My Stations`);
      reload();
    } catch (e) {
      toastError(e);
    }
  };
  const remove = async (station: Station) => {
    try {
      await api.radioRemove(station.id);
    } catch (e) {
      toastError(e);
    }
    reload();
  };

  return { saved, reload, save, remove };
}
