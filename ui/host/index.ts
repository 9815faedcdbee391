export { ExternalLink } from './ExternalLink';
export { copyText } from './copy-text';
