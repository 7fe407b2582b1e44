/* The page's own Vue methods that are the same for every page (the page lists them in its
   methods section) and the end of a page's Vue instance. */
/* global vorna */
(function (vorna) {
  'use strict';

  // ToWebsite(e, n): goes to address e, or opens it in the window or frame named n.
  vorna.toWebsite = function (e, n) {
    if (n === undefined || n === null || n === '') {
      window.location.href = e;
      return;
    }
    var a = document.createElement('a');
    a.href = e;
    a.target = n;
    document.body.appendChild(a);
    a.click();
    document.body.removeChild(a);
  };

  // vnInputClick(e): clicks the element with id e (opens a file input's dialog).
  vorna.inputClick = function (e) {
    document.getElementById(e).click();
  };

  // filterHandler(value, row, column): the filter of a table column.
  vorna.filterHandler = function (value, row, column) {
    return row[column.property] === value;
  };

  // vnnotify(caption, text): a warning that stays until the page goes.
  vorna.notify = function (caption, text) {
    this.$notify({title: caption, message: text, type: 'warning', duration: 0, showClose: false});
  };

  // vnalert(code)
  vorna.alert = function (code) {
    window.alert(code);
  };

  // beforeDestroy: stops every interval timer, the heartbeat among them, and marks the instance
  // so that its beforeunload listener (an anonymous function, not removable) sends nothing.
  vorna.leavePage = function (vm) {
    vm.vnleft = true;
    vorna.clearIntervals();
  };
})(vorna);
