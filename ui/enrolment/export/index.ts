export { otpauthLink, otpauthList } from './otpauth-link';
