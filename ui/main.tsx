import { render } from 'preact';

// The application frame mounts here once it exists; until then the page stays
// on the start page's own background.
const root = document.getElementById('root');
if (root) render(null, root);
