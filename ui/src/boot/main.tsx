import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../styles/index.css";
import { blockContextMenuOutsideTextFields } from "./context-menu";
import { loadWindowInterface } from "./choose-interface";

// The hash is read once: a window never switches interface without reloading.
blockContextMenuOutsideTextFields();
loadWindowInterface(location.hash).then((WindowInterface) => {
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <WindowInterface />
    </StrictMode>,
  );
});
