export { exportFile, type ExportFile } from './export-file';
export { otpauthLink, otpauthList } from './otpauth-link';
