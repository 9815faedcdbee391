import { fireEvent, render } from '@testing-library/preact';
import { expect, it, vi } from 'vitest';
import { AppLink } from './AppLink';
import { NavigationContext } from './navigation';

function renderLink() {
  const navigateTo = vi.fn();
  const { getByText } = render(
    <NavigationContext.Provider value={navigateTo}>
      <AppLink to="/register" class="site-nav-cta">
        Create account
      </AppLink>
    </NavigationContext.Provider>,
  );
  return { link: getByText('Create account'), navigateTo };
}

it('navigates inside the UI on a plain primary click', () => {
  const { link, navigateTo } = renderLink();
  expect(link.getAttribute('href')).toBe('#/register');
  expect(fireEvent.click(link, { button: 0 })).toBe(false);
  expect(navigateTo).toHaveBeenCalledWith('/register');
});

it.each([
  ['Ctrl', { ctrlKey: true }],
  ['Shift', { shiftKey: true }],
  ['Meta', { metaKey: true }],
  ['Alt', { altKey: true }],
  ['the middle button', { button: 1 }],
])('leaves a click with %s to the web view', (_, init) => {
  const { link, navigateTo } = renderLink();
  expect(fireEvent.click(link, { button: 0, ...init })).toBe(true);
  expect(navigateTo).not.toHaveBeenCalled();
});
