import { ArrowRight, ArrowUpRight, Users } from 'lucide-preact';
import type { VaultAccount } from '../../service';
import { sharedPeople } from '../controller/dashboard-state';
import { RailHeading } from '../layout/RailHeading';
import { accountCount, displayName, initials } from './people';

const shownPeople = 5;

interface PeoplePanelProps {
  readonly accounts: readonly VaultAccount[];
  readonly showSharedAccess: () => void;
}

/** The rail's first block: the first few people the user shares with, each a way to "Shared access". */
export function PeoplePanel({ accounts, showSharedAccess }: PeoplePanelProps) {
  const people = sharedPeople(accounts);
  return (
    <section class="people-panel" aria-labelledby="people-panel-title">
      <RailHeading
        id="people-panel-title"
        title="Shared people"
        linkLabel="Manage shared access"
        onLink={showSharedAccess}
      />
      <p class="rail-description">A little trust. All in one place.</p>
      {people.length > 0 ? (
        <ul class="people-list">
          {people.slice(0, shownPeople).map((email, index) => {
            const count = accountCount(accounts, email);
            return (
              <li key={email}>
                <button type="button" class="person-row" onClick={showSharedAccess}>
                  <span class={`person-avatar color-${index % 3}`} aria-hidden="true">
                    {initials(email)}
                  </span>
                  <span class="person-name">
                    <strong>{displayName(email)}</strong>
                    <small>
                      {count} shared {count === 1 ? 'account' : 'accounts'}
                    </small>
                  </span>
                  <ArrowUpRight size={15} aria-hidden="true" />
                </button>
              </li>
            );
          })}
        </ul>
      ) : (
        <div class="people-empty">
          <Users size={22} aria-hidden="true" />
          <p>
            <strong>Better, together.</strong> Share an account’s codes with the people you trust.
          </p>
        </div>
      )}
      <button type="button" class="rail-link" onClick={showSharedAccess}>
        Manage shared access
        <ArrowRight size={15} aria-hidden="true" />
      </button>
    </section>
  );
}
