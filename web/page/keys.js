// pick6's keys (page.js wires them): the keyboard's key events and the
// text that comes without them, handed on for the program; the keys to tap
// below the grid for the prompt that waits; the screen's focus, which
// brings up a phone's keyboard.
'use strict';

// The keys of the elements screen (the grid's box), input (the screen's
// text field, which has the focus) and keysBar (the keys to tap). Each key
// goes to press(key, code, modifiers, at), each text to type(text), and
// allowSound() comes first, for the bell. Gives showKeys(prompt), which
// shows a prompt's keys and sets the phone's keyboard for it, and
// focusScreen().
function Pick6Keys({screen, input, keysBar, allowSound, press, type}) {
  // Modifier bits, as web/src/web_keys.h reads them.
  const kShift = 1;
  const kCtrl = 2;
  const kAlt = 4;
  const kAltGraph = 8;
  const kMeta = 16;

  // ---- The keys below the grid for each prompt: its answers, and Esc.

  const kEscape = ['Esc', {key: 'Escape', code: 'Escape'}];
  const kContinue = ['Continue', {key: ' ', code: 'Space'}];
  const kKeysFor = {
    upper: [['Enter', {key: 'Enter', code: 'Enter'}], kEscape],
    range: [kContinue, kEscape],
    keep: [['Keep', {key: 'k', code: 'KeyK'}], ['N Reject', {key: 'n', code: 'KeyN'}],
           ['Q Quit', {key: 'q', code: 'KeyQ'}], kEscape],
    full: [kContinue, kEscape],
    ended: [['Start again', {key: 'Enter', code: 'Enter'}]],
    other: [kEscape],
  };

  let keysShown = null;
  function showKeys(prompt) {
    if (prompt === keysShown) return;
    keysShown = prompt;
    input.inputMode = prompt === 'upper' ? 'numeric' : 'text';
    input.enterKeyHint = prompt === 'upper' ? 'enter' : 'next';
    const focused = keysBar.contains(document.activeElement);
    const buttons = kKeysFor[prompt].map(([label, key]) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.addEventListener('click', () => {
        allowSound();
        press(key.key, key.code, 0, performance.now());
      });
      // A tap keeps the focus where it is, so that a phone's keyboard
      // neither comes up nor goes away with it.
      button.addEventListener('mousedown', (event) => event.preventDefault());
      return button;
    });
    keysBar.replaceChildren(...buttons);
    if (focused) buttons[0].focus();
  }

  // ---- Keys: keydown events while the screen has focus (or nothing has),
  // each one the program takes kept from the browser; text that comes
  // without them (dictation, an input method, an emoji picker, a paste).

  function screenFocused(target) {
    return target === input || target === document.body || target === document.documentElement ||
           screen.contains(target);
  }

  function hasSelection() {
    const selection = window.getSelection();
    return selection !== null && !selection.isCollapsed && selection.toString() !== '';
  }

  const kNotKeys = new Set(['Dead', 'Process', 'Unidentified', 'Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS',
                            'CapsLock', 'NumLock', 'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'Symbol',
                            'SymbolLock']);

  // Whether the program takes the keydown, rather than the browser or an
  // input method: not a modifier alone, a dead key or a composition; not
  // the system's own (Meta); not paste, not copy while text is selected,
  // not the browser's zoom.
  function takes(event) {
    if (event.isComposing || event.keyCode === 229 || kNotKeys.has(event.key) || event.metaKey) return false;
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    if (event.ctrlKey && !event.altKey) {
      if (key === 'v' || key === 'Insert') return false;
      if (key === 'c' && hasSelection()) return false;
      if (['+', '-', '=', '0'].includes(key)) return false;
    }
    if (event.shiftKey && !event.ctrlKey && !event.altKey && key === 'Insert') return false;
    return true;
  }

  function modifiersOf(event) {
    return (event.shiftKey ? kShift : 0) | (event.ctrlKey ? kCtrl : 0) | (event.altKey ? kAlt : 0) |
           (event.getModifierState && event.getModifierState('AltGraph') ? kAltGraph : 0) |
           (event.metaKey ? kMeta : 0);
  }

  document.addEventListener('keydown', (event) => {
    if (!screenFocused(event.target) || !takes(event)) return;
    event.preventDefault();
    allowSound();
    press(event.key, event.code, modifiersOf(event), event.timeStamp);
  });

  const kBreaks = new Set(['insertLineBreak', 'insertParagraph']);
  input.addEventListener('beforeinput', (event) => {
    // A composition's text comes whole at its end.
    if (event.isComposing || event.inputType === 'insertCompositionText') return;
    event.preventDefault();
    allowSound();
    if (kBreaks.has(event.inputType)) {
      type('\r');
    } else if (event.inputType === 'deleteContentBackward') {
      press('Backspace', 'Backspace', 0, performance.now());
    } else if (event.inputType.startsWith('insert')) {
      type(event.data ?? (event.dataTransfer ? event.dataTransfer.getData('text/plain') : ''));
    }
  });
  input.addEventListener('paste', (event) => {
    event.preventDefault();
    type(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
  });
  input.addEventListener('compositionend', (event) => {
    type(event.data || input.value);
    input.value = '';
  });
  // What a browser put in regardless (a composition some keyboards make of
  // every word) is taken at its end, and nothing stays behind.
  input.addEventListener('input', (event) => {
    if (!event.isComposing) input.value = '';
  });

  // A tap or a click on the screen gives it the focus, which brings up a
  // phone's keyboard; a drag that selects text keeps its selection.
  function focusScreen() {
    input.focus({preventScroll: true});
  }
  screen.addEventListener('click', () => {
    if (!hasSelection()) focusScreen();
  });

  return {showKeys, focusScreen};
}
