/* qzrweb.js: the sample pages' small helper over XMLHttpRequest for the application's
   loopback server. Requests that change something (server requests, the page map, private
   files, native actions) are url-encoded POSTs; reads are GETs. Results are written into
   elements with stable ids, which is what the pages show and what tests read.
   No outside resources, no credentials: values the application knows are asked by name
   (/reqlocal) or filled into a request by the application ("($name)" placeholders). */
(function (global) {
  'use strict';

  function encode(params) {
    var parts = [];
    for (var key in params) {
      if (Object.prototype.hasOwnProperty.call(params, key)) {
        parts.push(encodeURIComponent(key) + '=' + encodeURIComponent(params[key] == null ? '' : String(params[key])));
      }
    }
    return parts.join('&');
  }

  /* One request; done(status, text) is called once, also when the request fails. */
  function send(method, url, body, contentType, done) {
    var xhr = new XMLHttpRequest();
    xhr.open(method, url, true);
    if (contentType) xhr.setRequestHeader('Content-Type', contentType);
    xhr.onreadystatechange = function () {
      if (xhr.readyState === 4) done(xhr.status, xhr.responseText);
    };
    xhr.send(body);
  }

  function parseJson(text) {
    try {
      return JSON.parse(text);
    } catch (e) {
      return null;
    }
  }

  /* A url-encoded POST whose answer is JSON: done(object or null, status). */
  function postForm(path, params, done) {
    send('POST', path, encode(params), 'application/x-www-form-urlencoded; charset=UTF-8', function (status, text) {
      done(parseJson(text), status);
    });
  }

  function getJson(path, done) {
    send('GET', path, null, null, function (status, text) {
      done(parseJson(text), status);
    });
  }

  function byId(id) {
    return document.getElementById(id);
  }

  function setText(id, text) {
    var el = byId(id);
    if (el) el.textContent = text == null ? '' : String(text);
  }

  /* ERRORNO, ERRORMESSAGE and the GRID rows of an answer, into <prefix>-errorno,
     <prefix>-errormessage and the list <prefix>-rows (one item per row, cells by " | "). */
  function showAnswer(prefix, answer, status) {
    if (!answer) {
      setText(prefix + '-errorno', 'HTTP ' + status);
      setText(prefix + '-errormessage', '');
      return;
    }
    setText(prefix + '-errorno', answer.ERRORNO);
    setText(prefix + '-errormessage', answer.ERRORMESSAGE || '');
    var list = byId(prefix + '-rows');
    if (!list) return;
    list.textContent = '';
    var rows = answer.GRID0 || [];
    for (var i = 0; i < rows.length; i++) {
      var li = document.createElement('li');
      var cells = String(rows[i]).replace(/\r\n$/, '').split('|');
      while (cells.length > 1 && cells[cells.length - 1].trim() === '') cells.pop();
      li.textContent = cells.join(' | ');
      list.appendChild(li);
    }
    setText(prefix + '-count', rows.length);
  }

  var qzr = {
    encode: encode,
    setText: setText,
    showAnswer: showAnswer,

    /* Local values by name: done(object of UPPER-CASED names). */
    local: function (names, done) {
      var params = {};
      for (var i = 0; i < names.length; i++) params[names[i]] = '';
      postForm('/reqlocal', params, function (answer) {
        done(answer || {});
      });
    },
    /* A server request through the application's link: params carry "Action" and the
       fields; "ReqLinkType" picks the link (0 quotes, 2 information, 4 account opening,
       otherwise trading). */
    xml: function (params, done) {
      postForm('/reqxml', params, done);
    },
    /* A binary answer (a document) saved and opened by the application. */
    binary: function (params, done) {
      postForm('/reqbinary', params, done);
    },
    /* The page map: values kept by the application for other pages. */
    saveMap: function (values, done) {
      postForm('/reqsavemap', values, done);
    },
    readMap: function (done) {
      getJson('/reqreadmap', function (answer) {
        done(answer || {});
      });
    },
    /* Private files: kept enciphered by the application, handed back as saved. */
    saveFile: function (name, text, done) {
      send('POST', '/reqsavefile?name=' + encodeURIComponent(name), text, 'text/plain; charset=UTF-8',
        function (status, body) {
          done(parseJson(body), status);
        });
    },
    readFile: function (name, done) {
      send('GET', '/reqreadfile?name=' + encodeURIComponent(name), null, null, function (status, text) {
        done(text, status);
      });
    },
    /* A stored web file by its path (as the cache keeps it) or a page by its url:
       done(status, body as text, byte count). */
    loadFile: function (what, done) {
      var query = what.path != null ? 'path=' + encodeURIComponent(what.path) : 'url=' + encodeURIComponent(what.url);
      var xhr = new XMLHttpRequest();
      xhr.open('GET', '/reqloadfile?' + query, true);
      xhr.responseType = 'arraybuffer';
      xhr.onreadystatechange = function () {
        if (xhr.readyState !== 4) return;
        var bytes = xhr.response ? new Uint8Array(xhr.response) : new Uint8Array(0);
        var text = '';
        try {
          text = new TextDecoder('utf-8').decode(bytes);
        } catch (e) {
          text = '';
        }
        done(xhr.status, text, bytes.length);
      };
      xhr.send(null);
    },
    /* A native action of the application ("savesharesetting", ...). */
    softTodo: function (params, done) {
      postForm('/reqsofttodo', params, done);
    },
    /* The application's signature of local values. */
    signature: function (params, done) {
      postForm('/reqsignature', params, done);
    },
    /* The hidden "GoBackOnLoad" input names the script the application runs when the page
       becomes current again; pages that refresh on return define refreshOnReturn(). */
    ready: function (fn) {
      if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', fn);
      else fn();
    }
  };

  global.qzr = qzr;
  global.GoBackOnLoad = function () {
    if (typeof global.refreshOnReturn === 'function') global.refreshOnReturn();
  };
})(window);
