import './fonts';
import './palette.css';
import './palette-dark.css';
import './palette-more-contrast.css';
import './base.css';
import './site.css';
import './dashboard.css';
import './sharing.css';
import './credentials.css';
import './activity-settings.css';
import './enrolment.css';
import './import-export.css';

export { BrandLockup } from './BrandLockup';
export {
  type Appearance,
  appearances,
  chooseAppearance,
  chooseMoreContrast,
  followAppearance,
  storedAppearance,
  storedMoreContrast,
} from './appearance';
