import js from '@eslint/js';
import { createTypeScriptImportResolver } from 'eslint-import-resolver-typescript';
import importX from 'eslint-plugin-import-x';
import tseslint from 'typescript-eslint';

// Each ui/ folder is used by the others only through its index.ts, and imports
// run one way: views -> dashboard/frame -> service; host and style are leaves.
const uiFolders = ['service', 'frame', 'dashboard', 'enrolment', 'style', 'host'];
const mayImport = {
  service: [],
  host: [],
  style: [],
  enrolment: ['service', 'host', 'style'],
  dashboard: ['service', 'host', 'style', 'enrolment'],
  frame: ['service', 'host', 'style', 'dashboard'],
};

const folderZones = uiFolders.flatMap((target) =>
  uiFolders
    .filter((from) => from !== target)
    .map((from) =>
      mayImport[target].includes(from)
        ? {
            target: `./ui/${target}`,
            from: `./ui/${from}`,
            except: ['./index.ts'],
            message: `ui/${target} may use ui/${from} only through its index.ts`,
          }
        : {
            target: `./ui/${target}`,
            from: `./ui/${from}`,
            message: `ui/${target} must not depend on ui/${from}`,
          },
    ),
);

export default tseslint.config(
  { ignores: ['node_modules/', 'build/', 'ui/dist/', '**/*.generated.ts'] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  {
    plugins: { 'import-x': importX },
    settings: {
      'import-x/resolver-next': [createTypeScriptImportResolver({ project: './tsconfig.json' })],
    },
    rules: {
      'import-x/no-cycle': 'error',
      'import-x/no-restricted-paths': ['error', { zones: folderZones }],
    },
  },
);
