// Stand-in until the host bridge lands.
export function copyText(text: string): Promise<void> {
  void text;
  return Promise.reject(new Error('The clipboard is not available.'));
}
