import './fonts';
import './base.css';
import './site.css';
import './dashboard.css';
import './sharing.css';
import './credentials.css';
import './activity-settings.css';
import './enrolment.css';
import './import-export.css';

export { BrandLockup } from './BrandLockup';
