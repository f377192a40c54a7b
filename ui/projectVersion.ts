// Quillet's version has one source, the CMake project's VERSION: the page
// bundle is built with it, and the tests compare against it.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export function projectVersion(): string {
  const cmake = readFileSync(fileURLToPath(new URL('../CMakeLists.txt', import.meta.url)), 'utf8');
  const version = /^project\(quillet VERSION (\d+\.\d+\.\d+)\b/m.exec(cmake)?.[1];
  if (!version) throw new Error('CMakeLists.txt names no project version');
  return version;
}
