// Loaded with the first import or export: the readers, the sealing and their
// protobuf and hash code stay out of the window's start.
export { exportFile } from './export';
export { readImportFile, readMigrationUri } from './import';
