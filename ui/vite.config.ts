import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The page's chunks: the entry (React runtime and the boot script), one shared
// chunk "kit" (shell bridge, command client, interface kit, the kit's icons and
// Lucide's icon factory), and the two window interfaces, App and MiniPlayer,
// which the boot script loads on demand. Icons only one interface uses stay in
// that interface's chunk.
const SHARED_SOURCES = /\/src\/(shared|bridge|api|kit)\//;
const LUCIDE = /\/node_modules\/lucide-react\//;
const LUCIDE_ICON = /\/node_modules\/lucide-react\/dist\/esm\/icons\/([\w-]+)\.m?js$/;
const KIT_ICONS = new Set(["play", "pause", "skip-back", "skip-forward", "x"]);

// The boot chunk: the boot script with React, React DOM, Vite's loader helpers
// and the CommonJS interop helper (React's default export, which zustand imports).
const BOOT = /\/src\/boot\/|\/node_modules\/(react|react-dom|scheduler)\/|vite\/(preload-helper|modulepreload-polyfill)|commonjsHelpers/;

function chunkOf(id: string): string | undefined {
  if (BOOT.test(id)) return "index";
  if (SHARED_SOURCES.test(id)) return "kit";
  if (LUCIDE.test(id)) {
    const icon = LUCIDE_ICON.exec(id);
    if (!icon || KIT_ICONS.has(icon[1])) return "kit";
  }
  return undefined;
}

export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    sourcemap: false,
    target: "es2022",
    reportCompressedSize: false,
    rollupOptions: {
      output: { manualChunks: chunkOf, onlyExplicitManualChunks: true },
    },
  },
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
  test: {
    include: ["tests/**/*.test.{ts,tsx}"],
    environment: "node",
    setupFiles: ["tests/support/state-waits.ts"],
    // A test waits on the state it checks; its time limit is only a safety net.
    testTimeout: 180_000,
    hookTimeout: 180_000,
  },
});
