import { cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import { beforeEach, describe, expect, it } from 'vitest';
import { AppearanceCard } from './AppearanceCard';

const root = document.documentElement;
const choices = () =>
  within(screen.getByRole('radiogroup', { name: 'Appearance' }))
    .getAllByRole('radio')
    .map((radio) => [radio.parentElement?.textContent, (radio as HTMLInputElement).checked]);

beforeEach(() => {
  localStorage.clear();
  delete root.dataset.theme;
  delete root.dataset.contrast;
});

describe('the appearance card', () => {
  it('offers System, Light and Dark, System first and chosen until the user picks another', () => {
    render(<AppearanceCard />);
    expect(screen.getByRole('heading', { name: 'Appearance' })).toBeTruthy();
    expect(choices()).toEqual([
      ['System', true],
      ['Light', false],
      ['Dark', false],
    ]);
    expect(screen.getByRole('switch', { name: 'More contrast' }).getAttribute('aria-checked')).toBe(
      'false',
    );
  });

  it('applies a choice at once and shows it again in the next Settings', () => {
    render(<AppearanceCard />);
    fireEvent.click(screen.getByRole('radio', { name: 'Dark' }));
    expect(root.dataset.theme).toBe('dark');
    const toggle = screen.getByRole('switch', { name: 'More contrast' });
    fireEvent.click(toggle);
    expect(toggle.getAttribute('aria-checked')).toBe('true');
    expect(toggle.classList.contains('on')).toBe(true);
    expect(root.dataset.contrast).toBe('more');
    expect([
      localStorage.getItem('mossgate.appearance'),
      localStorage.getItem('mossgate.moreContrast'),
    ]).toEqual(['dark', 'true']);

    cleanup();
    render(<AppearanceCard />);
    expect(choices()).toEqual([
      ['System', false],
      ['Light', false],
      ['Dark', true],
    ]);
    expect(screen.getByRole('switch', { name: 'More contrast' }).getAttribute('aria-checked')).toBe(
      'true',
    );

    fireEvent.click(screen.getByRole('radio', { name: 'Light' }));
    fireEvent.click(screen.getByRole('switch', { name: 'More contrast' }));
    expect([root.dataset.theme, root.dataset.contrast]).toEqual(['light', undefined]);
  });
});
