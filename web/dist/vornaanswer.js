/* Answers of the server applied to the page, and the other places where the page runs script
   it was given (the first answer, vnexecute, the values of control events).

   Not strict mode, and no wrapping function: the script the server sends is sloppy-mode code
   written for the page's own script block, so it runs here with `this` bound to the Vue
   instance and nothing but the global names (and the function's own argument) in scope. */
/* global vorna */
/* eslint strict: ["error", "never"] */

// procResp: an answer with "gone" (the server no longer holds this page's instance) reopens the
// page; otherwise "update" runs its script; "html" and "recreate" replace the document ("recreate"
// stops the old page's interval timers first); "showform" writes into a newly opened document;
// "wx_getuserprofile" asks the WeChat mini-program for the user's profile. Other kinds, and
// answers that are no object (an empty body), change nothing.
vorna.applyAnswer = function (data) {
  if (!data || typeof data !== 'object') {
    return;
  }
  if (data.gone) {
    vorna.reopen(this, String(data.gone));
    return;
  }
  if (data.m === 'update') {
    try {
      eval(String(data.o));
    } catch (err) {
      console.log('error when procResp : ' + String(data.o), err);
    }
  } else if (data.m === 'html') {
    document.body.innerHTML = '';
    document.write(String(data.o));
    document.close();
  } else if (data.m === 'recreate') {
    vorna.clearIntervals();
    document.body.innerHTML = '';
    document.write(String(data.o));
    document.close();
  } else if (data.m === 'showform') {
    document.open();
    document.write(String(data.o));
  } else if (data.m === 'wx_getuserprofile') {
    try {
      window.wx.getUserProfile({
        desc: '获取你的昵称、头像、地区及性别',
        success: function () { console.log('vn_success'); },
        fail: function () { console.log('vn_false'); }
      });
    } catch (err) {
      console.log('vn_false');
    }
  }
};

// The answer to the first message ("onmouseup"): hides the loading cover; an "update" runs with
// every "this." read as "window._this." and may be followed by the "mounted" message; a
// "recreate" writes the new page into the document. A failed script is logged.
vorna.applyFirstAnswer = function (data, handle, thenMounted) {
  vorna.hideCover();
  if (data && data.m === 'update') {
    var script = String(data.o).split('this.').join('window._this.')
                               .split('let _temp = this;').join('let _temp = window._this;');
    try {
      eval(script);
    } catch (err) {
      console.log(err);
    }
    if (thenMounted) {
      setTimeout(function () { vorna.postMounted(handle); }, 10);
    }
  } else if (data && data.m === 'recreate') {
    document.write(String(data.o));
    document.close();
  } else {
    console.log(data);
  }
};

// vnexecute, and the value expressions of control events: the script's value.
vorna.runScript = function (code) {
  return eval(code);
};

// Stops every interval timer of the page (the heartbeat, control timers, the application's own):
// all ids from 1 up to one made just now.
vorna.clearIntervals = function () {
  var last = window.setInterval(function () {}, 100000);
  for (var i = 1; i <= last; i++) {
    clearInterval(i);
  }
};

// The event channels of the page (EventSource objects), closed when the page is replaced. A
// channel that opens again after it was lost (the server restarted) asks whether the server
// still holds the page's instance.
vorna.channels = [];

vorna.keepChannel = function (source) {
  var lost = false;
  vorna.channels.push(source);
  source.addEventListener('error', function () { lost = true; });
  source.addEventListener('open', function () {
    if (lost) {
      lost = false;
      vorna.checkInstance(window._this);
    }
  });
};

// Replaces the whole page by a new one: the old page's timers and event channels stop first.
vorna.replaceDocument = function (html) {
  vorna.clearIntervals();
  vorna.channels.forEach(function (source) { source.close(); });
  vorna.channels = [];
  document.open();
  document.write(html);
  document.close();
};

// How long the notice shows before the page is replaced.
vorna.reopenDelayMs = 1500;

// The server no longer holds this page's instance (it was restarted, or the instance expired
// while the page was left alone). The page says so briefly, then asks for a new instance through
// the recreation (an "onmouseup" naming the gone one), whose page replaces this one. Once at a
// time: the answers of other messages in flight say the same.
vorna.reopen = function (vm, text) {
  if (vorna.reopening) {
    return;
  }
  vorna.reopening = true;
  var handle = vm && vm.clientid !== undefined ? vm.clientid : (window._this && window._this.clientid);
  if (vm && typeof vm.$message === 'function') {
    vm.$message({message: text, type: 'warning', duration: vorna.reopenDelayMs + 1500, customClass: 'vorna-reopen'});
  } else {
    console.log(text);
  }
  setTimeout(function () { vorna.postRecreate(handle); }, vorna.reopenDelayMs);
};

// A heartbeat outside the timer: its answer says "gone" when the instance is.
vorna.checkInstance = function (vm) {
  if (vm && vm.clientid !== undefined) {
    vorna.postHeart(vm.clientid);
  }
};

vorna.hideCover = function () {
  var cover = document.getElementById('_loading');
  if (cover) {
    cover.style.display = 'none';
  }
};
