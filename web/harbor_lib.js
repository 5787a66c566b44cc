// The game's calls out to its page (web/site/boot.js defines window.harborPage before the game
// starts).
mergeInto(LibraryManager.library, {
  // SDL's browser audio calls these two helpers from inline script, which pulls in nothing by itself.
  harbor_page_error__deps: ['$autoResumeAudioContext', '$dynCall'],
  harbor_page_error: function (title, text) {
    window.harborPage.error(UTF8ToString(title), UTF8ToString(text));
  },
  harbor_page_started: function () {
    window.harborPage.started();
  },
  harbor_page_fit: function () {
    window.harborPage.fit();
  },
  harbor_page_persist: function () {
    window.harborPage.persist();
  },
  harbor_page_vibrate: function (milliseconds) {
    window.harborPage.vibrate(milliseconds);
  },
  harbor_page_finished: function (status, summary) {
    window.harborPage.finished(status, UTF8ToString(summary));
  },
});
