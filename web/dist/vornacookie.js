/* Cookies the page sets for the application (vnsetcookie and vnsetcookiepro on Vue's prototype;
   vngetcookie stays in the page). */
/* global vorna */
(function (vorna) {
  'use strict';

  function expiresAfter(hours) {
    var when = new Date();
    when.setTime(when.getTime() + hours * 3600000);
    return '; expires=' + when.toUTCString();
  }

  // vnsetcookie(name, value, hours): the value URI-encoded, for the whole site, kept for `hours`
  // hours when that is above 0, else for the browser session.
  vorna.setCookie = function (name, value, hours) {
    var text = name + '=' + encodeURIComponent(value);
    if (hours && hours > 0) {
      text += expiresAfter(hours);
    }
    document.cookie = text + '; path=/';
  };

  // vnsetcookiepro(name, value, hours, path, domain): the value as given, always with an expiry,
  // path and domain when given.
  vorna.setCookiePro = function (name, value, hours, path, domain) {
    var text = name + '=' + value + expiresAfter(hours);
    if (path) {
      text += '; path=' + path;
    }
    if (domain) {
      text += '; domain=' + domain;
    }
    document.cookie = text;
  };
})(vorna);
