// Lint for the page, on every source and test file, parsed as TypeScript:
// typescript-eslint's recommended rules, the rules of React hooks, no import
// circles (type-only imports included) and the folder order below. Type errors
// are tsc's job.
import { defineConfig } from "eslint/config";
import { createNodeResolver, importX } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// The folders of src/, lowest first. A folder imports only from folders before
// it (and from itself): the bridge and the command client at the bottom, the
// interface kit and the state the page keeps, shared hooks, the sound and the
// player, then what acts on them (actions, drag, menus), the views and dialogs
// built from those, the pages, and on top the two window interfaces and the
// boot script that chooses between them.
const FOLDER_ORDER = [
  "bridge",
  "api",
  "kit",
  "shared",
  "stores",
  "hooks",
  "audio",
  "player",
  "playlists",
  "actions",
  "drag",
  "menus",
  "views",
  "dialogs",
  "pages",
  "app",
  "mini",
  "boot",
];

const folderOrderZones = FOLDER_ORDER.slice(0, -1).map((folder, i) => ({
  target: `./src/${folder}`,
  from: FOLDER_ORDER.slice(i + 1).map((higher) => `./src/${higher}`),
  message: `src/${folder} sits below this folder (see FOLDER_ORDER in eslint.config.js).`,
}));

export default defineConfig(
  { ignores: ["dist/", "node_modules/"] },
  {
    files: ["src/**/*.{ts,tsx}", "tests/**/*.{ts,tsx}"],
    extends: [tseslint.configs.recommended],
    plugins: { "react-hooks": reactHooks, "import-x": importX },
    settings: {
      // The import rules read the imported files too: as TypeScript.
      "import-x/extensions": [".ts", ".tsx", ".js"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [createNodeResolver({ extensions: [".ts", ".tsx", ".js"] })],
    },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "import-x/no-cycle": ["error", { includeTypes: true }],
      "import-x/no-restricted-paths": ["error", { zones: folderOrderZones }],
      // A name starting with "_" is left out on purpose, as are the fields a rest copy drops.
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", ignoreRestSiblings: true },
      ],
    },
  },
  {
    // Every command goes through the command client, so the command names the
    // page calls are all in src/api (which the core's tests check against its table).
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/api/**", "src/bridge/**", "src/shared/**"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            { group: ["**/bridge/invoke"], message: "Call the command through the command client (api) instead." },
            { group: ["**/bridge", "**/shared"], importNames: ["invoke"], message: "Call the command through the command client (api) instead." },
          ],
        },
      ],
    },
  },
  {
    // A type written as import("...") inside code escapes the cycle check: import it at the top.
    files: ["src/**/*.{ts,tsx}"],
    rules: {
      "no-restricted-syntax": [
        "error",
        { selector: "TSImportType", message: "Import the type at the top of the file, where the cycle check sees it." },
      ],
    },
  },
);
