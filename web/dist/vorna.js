/* Site script of the generated pages: what the page asks of the browser it runs in (device
   kind, a stable browser id, window and screen sizes). Loaded first of the page's own scripts;
   it also makes the `vorna` object that the other page scripts add their functions to. */
(function (global) {
  'use strict';

  var vorna = global.vorna = global.vorna || {};

  // Device kind of this browser: 1 desktop, 2 Android phone, 3 iPhone, 4 tablet, 0 other.
  function getOs() {
    var ua = (global.navigator && global.navigator.userAgent) || '';
    var isWindowsPhone = /Windows Phone/.test(ua);
    var isSymbian = /SymbianOS/.test(ua) || isWindowsPhone;
    var isAndroid = /Android/.test(ua);
    var isFirefox = /Firefox/.test(ua);
    // iPadOS reports a desktop Safari; only its touch screen gives it away.
    var isTouchMac = /Macintosh/.test(ua) && global.navigator.maxTouchPoints > 1;
    var isTablet = /iPad|PlayBook/.test(ua) || isTouchMac ||
                   (isAndroid && !/Mobile/.test(ua)) ||
                   (isFirefox && /Tablet/.test(ua));
    var isPhone = /iPhone/.test(ua) && !isTablet;
    if (isTablet) { return 4; }
    if (isPhone) { return 3; }
    if (isAndroid) { return 2; }
    if (isSymbian) { return 0; }
    return 1;
  }

  // Two 32-bit FNV-1a hashes (different seeds) as 16 hexadecimal digits.
  function hashText(text) {
    var a = 0x811c9dc5, b = 0x01000193 ^ 0x5bd1e995;
    for (var i = 0; i < text.length; i++) {
      var c = text.charCodeAt(i);
      a = Math.imul(a ^ c, 0x01000193) >>> 0;
      b = Math.imul(b ^ c, 0x01000193) >>> 0;
      b = (b ^ (b >>> 15)) >>> 0;
    }
    function hex(n) { return ('0000000' + n.toString(16)).slice(-8); }
    return hex(a) + hex(b);
  }

  // What the canvas draws differs with the graphics stack, fonts and browser, and stays
  // the same for one browser on one machine.
  function canvasSample() {
    try {
      var canvas = global.document.createElement('canvas');
      canvas.width = 240;
      canvas.height = 60;
      var ctx = canvas.getContext('2d');
      if (!ctx) { return ''; }
      ctx.textBaseline = 'top';
      ctx.font = '14px Arial';
      ctx.fillStyle = '#f60';
      ctx.fillRect(100, 1, 62, 20);
      ctx.fillStyle = '#069';
      ctx.fillText('Vorna Server, \u4e2d\u6587 <canvas> 1.0', 2, 15);
      ctx.fillStyle = 'rgba(102, 204, 0, 0.7)';
      ctx.fillText('Vorna Server, \u4e2d\u6587 <canvas> 1.0', 4, 17);
      ctx.beginPath();
      ctx.arc(50, 40, 15, 0, Math.PI * 2, true);
      ctx.stroke();
      return canvas.toDataURL();
    } catch (e) {
      return '';
    }
  }

  var canvasId = null;

  // A stable id of this browser (hexadecimal digits only, safe inside a JSON string).
  function getCanvasId() {
    if (canvasId === null) {
      var nav = global.navigator || {};
      canvasId = hashText([canvasSample(), nav.userAgent || '', nav.language || ''].join('|'));
    }
    return canvasId;
  }

  // The facts the first message and every resize report: device kind, browser id, the page's
  // address and user agent (escaped, so the message stays ASCII), and the sizes of the window,
  // the document, the body and the screen. Keys in the order the messages carry them.
  function screenFacts() {
    var doc = global.document;
    var body = doc.body || doc.documentElement;
    var screen = global.screen;
    return {
      os: getOs(),
      canvasid: getCanvasId(),
      fullurl: global.escape(global.location.href),
      ua: global.escape(global.navigator.userAgent),
      orientation: String(global.orientation || 0),
      clientwidth: doc.documentElement.clientWidth,
      clientheight: doc.documentElement.clientHeight,
      bodywidth: body.clientWidth,
      bodyheight: body.clientHeight,
      innerwidth: global.innerWidth,
      innerheight: global.innerHeight,
      screenwidth: screen.width,
      screenheight: screen.height,
      availwidth: screen.availWidth,
      availheight: screen.availHeight,
      devicepixelratio: global.devicePixelRatio
    };
  }

  global.getOs = getOs;
  global.getCanvasId = getCanvasId;
  vorna.screenFacts = screenFacts;
})(window);
