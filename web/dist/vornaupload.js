/* File uploads of the page: the files picked in the page's file input "vorna__inp" go to
   "/upload", one request each, framed by the form events "onstartdock" (before the first file)
   and "onenddock" (after the last file has been answered). Every answer goes to procResp, the
   answers of the uploads too (they carry script such as console.log("ok")). */
/* global vorna */
(function (vorna) {
  'use strict';

  // vnInputSubmit(fid, destdir) of the page whose window handle is `handle` and whose form is
  // named `formName`. A sub-form that asked for the upload has put its own handle into
  // vn_upload__formhandle: the upload then belongs to it, once.
  vorna.submitUpload = function (vm, fid, destdir, handle, formName) {
    var input = document.getElementById('vorna__inp');
    var files = input ? input.files : null;
    if (!files || files.length === 0) {
      return;
    }
    var cid = String(handle);
    if (vm.vn_upload__formhandle > 0) {
      cid = vm.vn_upload__formhandle;
      fid = cid;
      vm.vn_upload__formhandle = 0;
    }
    var headers = {'Content-Type': 'multipart/form-data', 'clientid': cid, 'destdir': destdir, 'shuntflag': 0};
    var address = '/vorna/post';
    var formEvent = function (event, value) {
      return '{"m":"event","i":' + fid + ',"c":' + JSON.stringify(String(formName)) +
             ',"e":"' + event + '","v":"' + value + '"}';
    };
    var handOn = function (resp) { vm.procResp(resp.data); };

    var next = function (k) {
      if (k >= files.length) {
        axios.post(address, formEvent('onenddock', '__success__'), {headers: headers}).then(handOn);
        input.value = '';
        return;
      }
      var data = new FormData();
      data.append('file', files[k]);
      axios.post('/upload', data, {headers: headers})
        .then(handOn)
        .catch(function (error) { console.log(error); })
        .then(function () { next(k + 1); });
    };
    axios.post(address, formEvent('onstartdock', '__start__'), {headers: headers})
      .then(handOn)
      .catch(function (error) { console.log(error); })
      .then(function () { next(0); });
  };
})(vorna);
