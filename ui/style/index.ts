import './fonts';
import './base.css';
import './site.css';
import './dashboard.css';

export { BrandLockup } from './BrandLockup';
