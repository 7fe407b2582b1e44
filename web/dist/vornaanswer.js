/* Answers of the server applied to the page, and the other places where the page runs script
   it was given (the first answer, vnexecute, the values of control events).

   Not strict mode, and no wrapping function: the script the server sends is sloppy-mode code
   written for the page's own script block, so it runs here with `this` bound to the Vue
   instance and nothing but the global names (and the function's own argument) in scope. */
/* global vorna */
/* eslint strict: ["error", "never"] */

// procResp: "update" runs its script; "html" and "recreate" replace the document ("recreate"
// stops the old page's interval timers first); "showform" writes into a newly opened document;
// "wx_getuserprofile" asks the WeChat mini-program for the user's profile. Other kinds, and
// answers that are no object (an empty body), change nothing.
vorna.applyAnswer = function (data) {
  if (!data || typeof data !== 'object') {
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

vorna.hideCover = function () {
  var cover = document.getElementById('_loading');
  if (cover) {
    cover.style.display = 'none';
  }
};
