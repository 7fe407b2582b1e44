/* Messages of the page to the interaction address "/vorna/post". The page passes what belongs to
   its own instance (window handle, shunt flag, Vue instance); answers go to procResp.

   Values a person typed or picked are JSON-escaped and then passed through escape(), so every
   message is ASCII (the server reads the body one byte per character and unescapes it first). */
/* global vorna */
(function (vorna) {
  'use strict';

  var address = '/vorna/post';

  function post(text, shuntflag) {
    return shuntflag === undefined ? axios.post(address, text)
                                   : axios.post(address, text, {headers: {shuntflag: shuntflag}});
  }

  // A text as the inside of a JSON string, escaped.
  function escapedText(value) {
    return escape(JSON.stringify(String(value)).slice(1, -1));
  }

  function handOn(vm) {
    return function (resp) { vm.procResp(resp.data); };
  }

  // The screen facts of an "onmouseup" message, in the order it carries them.
  var screenFactKeys = ['os', 'canvasid', 'fullurl', 'ua', 'clientwidth', 'clientheight', 'bodywidth',
    'bodyheight', 'innerwidth', 'innerheight', 'screenwidth', 'screenheight', 'availwidth', 'availheight',
    'devicepixelratio', 'orientation'];

  // "onmouseup", once after load: the screen facts; its answer brings the page up to date and
  // takes the loading cover away, also when the post fails.
  vorna.postMouseUp = function (vm, handle, shuntflag, thenMounted) {
    var facts = vorna.screenFacts();
    var message = {m: 'onmouseup', i: handle};
    screenFactKeys.forEach(function (key) { message[key] = facts[key]; });
    return post(JSON.stringify(message), shuntflag)
      .then(function (resp) { vorna.applyFirstAnswer.call(vm, resp.data, handle, thenMounted); })
      .catch(function (error) {
        console.log(error);
        vorna.hideCover();
      });
  };

  // The recreation of a gone instance: "onmouseup" naming it, with the screen facts. The answer's
  // page ("recreate") replaces this one; anything else leaves the page as it is, and a later
  // answer that says "gone" tries again.
  vorna.postRecreate = function (handle) {
    var facts = vorna.screenFacts();
    var message = {m: 'onmouseup', i: handle};
    screenFactKeys.forEach(function (key) { message[key] = facts[key]; });
    return post(JSON.stringify(message))
      .then(function (resp) {
        vorna.reopening = false;
        if (resp.data && resp.data.m === 'recreate') {
          vorna.replaceDocument(String(resp.data.o));
        } else {
          console.log(resp.data);
        }
      })
      .catch(function (error) {
        vorna.reopening = false;
        console.log(error);
      });
  };

  // A heartbeat outside the page's own timer; its answer goes to procResp.
  vorna.postHeart = function (handle) {
    return post('{"m":"heart","i":' + JSON.stringify(handle) + '}')
      .then(function (resp) { window._this.procResp(resp.data); })
      .catch(function (error) { console.log(error); });
  };

  // "mounted" after the first answer (no shunt flag header, as the first answer's follower).
  vorna.postMounted = function (handle) {
    return post('{"m":"mounted","i":' + handle + '}')
      .then(function (resp) { window._this.procResp(resp.data); });
  };

  // The "_screen" event after a resize: the screen facts, with the screen size as width and
  // height. The caller hands the answer on.
  vorna.postScreen = function (handle, shuntflag) {
    var facts = vorna.screenFacts();
    var message = {m: 'event', i: handle, c: '_screen'};
    ['os', 'canvasid', 'fullurl', 'ua', 'orientation', 'clientwidth', 'clientheight', 'innerwidth',
     'innerheight', 'availwidth', 'availheight', 'bodywidth', 'bodyheight',
     'devicepixelratio'].forEach(function (key) { message[key] = facts[key]; });
    message.width = facts.screenwidth;
    message.height = facts.screenheight;
    return post(JSON.stringify(message), shuntflag);
  };

  // vnevent: a control's event. The value is the control's expression evaluated on the Vue
  // instance (the expression itself when it does not evaluate); a DOM event stops here.
  vorna.postEvent = function (vm, shuntflag, val, compname, compvalue, compevent, handle) {
    var value;
    try {
      value = escape(vorna.runScript.call(vm, compvalue));
    } catch (err) {
      value = escape(compvalue);
    }
    post(escape(JSON.stringify({m: 'event', i: handle, c: compname, v: value, e: compevent})), shuntflag)
      .then(handOn(vm));
    if (val instanceof Event) {
      val.stopPropagation();
    }
  };

  // vnwechat: a message for a WeChat mini-program back end.
  vorna.postWechat = function (vm, handle, shuntflag, wxtype, wxvalue) {
    post(escape(JSON.stringify({m: 'wechat', i: handle, v: escape(wxvalue), e: wxtype})), shuntflag)
      .then(handOn(vm));
  };

  // processinputquery: the input dialog's text goes to the method the dialog was opened for.
  vorna.postInputQuery = function (vm, shuntflag) {
    vm.input_query_visible = false;
    post('{"m":"interaction","i":' + vm.input_query_handle + ',"s":"inputquery","t":' +
         JSON.stringify(String(vm.input_query_method)) + ',"v":"' + escapedText(vm.input_query_inputdefault) + '"}',
         shuntflag)
      .then(handOn(vm));
  };

  // beforeunloadHandler: the page is left (not after the instance was destroyed).
  vorna.postBeforeUnload = function (vm, handle, shuntflag) {
    if (vm.vnleft) {
      return;
    }
    post('{"m":"onbeforeunload","i":' + handle + '}', shuntflag);
  };

  // vnInputChange: the name of each file picked in the input "<e>__inp", as a "getfilename"
  // event of control e; the answers are not applied.
  vorna.postFileNames = function (fid, e) {
    var files = document.getElementById(e + '__inp').files;
    for (var k = 0; k < files.length; k++) {
      post('{"m":"event","i":"' + fid + '","c":' + JSON.stringify(String(e)) + ',"e":"getfilename","v":"' +
           escapedText(files[k].name) + '"}');
    }
  };
})(vorna);
