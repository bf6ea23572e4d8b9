// ESLint for every TypeScript and JavaScript file of the tree: the interface, the end-to-end tests, the
// service double, the benchmarks and the build tools. Rules that find real faults only; the layout is
// Prettier's, the layers are dependency-cruiser's (web/ and testing/service/).
import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

export default tseslint.config(
  {
    ignores: [
      "**/node_modules/",
      "**/dist/",
      "build*/",
      "web/public/",
      "bench/results/",
      "test-results/",
      "e2e/.prebuilt/",
      "e2e/.groups/",
      "testing/service/.prebuilt/",
    ],
  },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      // A leading underscore marks a name kept on purpose (a required parameter, a skipped element).
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_", caughtErrors: "none", ignoreRestSiblings: true }],
      // An empty catch marks a clean-up whose failure changes nothing (a process already gone).
      "no-empty": ["error", { allowEmptyCatch: true }],
      // The terminal, the help index and the file checks match control characters on purpose.
      "no-control-regex": "off",
    },
  },
  {
    // Tests, the service double and the benchmarks read untyped JSON off the wire and reach into objects
    // the page hands them; typing each of those reads would restate the code under test.
    files: ["e2e/**", "bench/**", "testing/**", "**/*.test.{ts,tsx}"],
    rules: { "@typescript-eslint/no-explicit-any": "off" },
  },
  {
    files: ["web/**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
);
