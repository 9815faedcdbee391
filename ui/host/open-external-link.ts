// TEMPORARY STUB until the host branch lands
export function openExternalLink(url: string): Promise<void> {
  return Promise.reject(new Error(url));
}
declare global {
  interface Window {
    isHosted?: boolean;
  }
}
