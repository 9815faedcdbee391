import { render } from 'preact';
import { Frame } from './frame';
import './style';

// Hosted-mode rules of the stylesheet key on this marker, so it must be set
// before the first screen is drawn.
document.documentElement.dataset.native = String(window.isHosted === true);

const root = document.getElementById('root');
if (root) render(<Frame />, root);
