// The panel beside the screen: which of its controls has the keyboard (their keys are the
// browser's, not the program's), the keyboard given back to the program after a click, and the
// messages (the program's standard output and error, the page's own notes).
'use strict';

const pagePanel = (function () {
  // The buttons of the panel give the keyboard back to the program once clicked with the
  // mouse; one worked from the keyboard keeps it, so that Tab goes on to the next control.
  document.addEventListener('click', (event) => {
    if (event.target instanceof HTMLButtonElement && event.detail > 0) {
      event.target.blur();
    }
  });
  // The upload's label stands for the hidden file input: Enter or Space on it opens the
  // browser's file chooser.
  const uploadLabel = document.querySelector("label[for='upload']");
  uploadLabel.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      document.getElementById('upload').click();
    }
  });

  // While one of the panel's own controls (or the page's question box) has the keyboard its
  // keys are the browser's.
  const CONTROLS = 'button, select, input, textarea, label.button';
  function focused() {
    const element = document.activeElement;
    return element instanceof Element && element.closest('#panel, dialog') !== null &&
      element.matches(CONTROLS);
  }

  function message(text) {
    document.getElementById('messages-section').hidden = false;
    document.getElementById('messages').textContent += text + '\n';
  }

  return { focused: focused, message: message };
})();
