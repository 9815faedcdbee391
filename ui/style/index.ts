import './fonts';
import './base.css';
import './site.css';

export { BrandLockup } from './BrandLockup';
