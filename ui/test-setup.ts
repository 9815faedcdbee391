import { cleanup } from '@testing-library/preact';
import { afterEach } from 'vitest';

// Each test renders into a fresh document body.
afterEach(cleanup);
