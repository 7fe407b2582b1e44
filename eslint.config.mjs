// ESLint for our own browser scripts (web/dist/*.js): classic scripts as the page loads them
// with <script src>, ES2015 at most, the browser's globals plus the libraries the page loads
// before them. Run by the CTest test Lint.web (tests/lint/).
import js from '@eslint/js';
import globals from 'globals';

export default [
  {
    ignores: ['**/*', '!web/', '!web/dist/', '!web/dist/**/*.js'],
  },
  {
    files: ['web/dist/**/*.js'],
    ...js.configs.recommended,
    languageOptions: {
      ecmaVersion: 2015,
      sourceType: 'script',
      globals: {
        ...globals.browser,
        Vue: 'readonly',
        axios: 'readonly',
      },
    },
    linterOptions: {
      reportUnusedDisableDirectives: 'error',
    },
    rules: {
      ...js.configs.recommended.rules,
      'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none' }],
      eqeqeq: ['error', 'smart'],
      'no-implicit-globals': 'error',
      'no-var': 'off',
      strict: ['error', 'function'],
    },
  },
];
