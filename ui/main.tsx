import { render } from 'preact';
import { Frame } from './frame';
import { followAppearance } from './style';

// Hosted-mode rules of the stylesheet key on this marker, so it must be set
// before the first screen is drawn.
document.documentElement.dataset.native = String(window.isHosted === true);
// Likewise the palette: the first screen must already be in the chosen one.
followAppearance();

const root = document.getElementById('root');
if (root) render(<Frame />, root);
