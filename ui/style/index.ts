import './fonts';
import './base.css';
import './site.css';
import './dashboard.css';
import './enrolment.css';

export { BrandLockup } from './BrandLockup';
