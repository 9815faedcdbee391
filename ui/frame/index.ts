export { Frame } from './Frame';
export { AppLink } from './AppLink';
export { normalizeRoute, readRoute } from './routes';
