// The program's questions on the page (the close box's "Save and leave", "Leave without
// saving", "Cancel"): a box over the page with the program's own words and answers side by
// side. Return takes the answer that has the keyboard (at first the last one, which gives up
// nothing) and Escape the last.
'use strict';

const pageQuestion = (function () {
  const box = document.getElementById('question');
  const text = document.getElementById('question-text');
  const buttons = document.getElementById('question-answers');
  let answered = null;
  let onAnswer = () => {};

  function choose(index) {
    const resume = answered;
    answered = null;
    box.close();
    pageScreen.canvas.focus();
    onAnswer(index, buttons.children.length);
    if (resume) {
      resume(index);
    }
  }

  box.addEventListener('cancel', (event) => {
    event.preventDefault();
    if (answered) {
      choose(buttons.children.length - 1);
    }
  });

  function ask(question, answers, resume) {
    answered = resume;
    text.textContent = question;
    buttons.textContent = '';
    answers.forEach((words, index) => {
      const answer = document.createElement('button');
      answer.type = 'button';
      answer.textContent = words;
      answer.dataset.answer = String(index);
      answer.addEventListener('click', () => choose(index));
      buttons.appendChild(answer);
    });
    box.showModal();
    buttons.lastElementChild.focus();
  }

  return { ask: ask, onAnswer: (listener) => { onAnswer = listener; } };
})();
