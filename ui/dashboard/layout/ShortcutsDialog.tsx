import { Fragment } from 'preact';
import { commandKey } from './command-key';

/** Each shortcut: the keys that do it, any one of them, and what it does. */
function shortcuts(command: string): readonly (readonly [readonly string[], string])[] {
  return [
    [[`${command} K`, '/'], 'Search your accounts'],
    [['Enter'], 'Copy the first code in your search'],
    [['Esc'], 'Clear the search, or close a dialog'],
    [['← → ↑ ↓'], 'Move between account cards'],
    [['Enter', `${command} C`], 'Copy the code of the card in focus'],
    [['?'], 'Show these shortcuts'],
  ];
}

/** The dashboard's keys, named for the platform the window runs on. */
export function ShortcutsDialog() {
  return (
    <div class="modal-body">
      <p>Reach your codes without the mouse.</p>
      <dl class="shortcut-list">
        {shortcuts(commandKey()).map(([keys, effect]) => (
          <div key={effect}>
            <dt>
              {keys.map((key, index) => (
                <Fragment key={key}>
                  {index > 0 && ' or '}
                  <kbd>{key}</kbd>
                </Fragment>
              ))}
            </dt>
            <dd>{effect}</dd>
          </div>
        ))}
      </dl>
      <p class="form-note">In a text field, / and ? type as usual.</p>
    </div>
  );
}
