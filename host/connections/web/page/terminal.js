// The caller's page: an 80x25 terminal on the WebSocket of the same server. The messages are
// those of host/connections/web/WebFrame.h: a kind byte, then the payload.
(function () {
  'use strict';
  const columns = 80;
  const rows = 25;
  // The sixteen colours as a PC's text mode shows them, which ANSI art is drawn for.
  const theme = {
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
    brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
    brightCyan: '#55ffff', brightWhite: '#ffffff',
  };
  const statusLine = document.getElementById('status');
  const uploadBar = document.getElementById('upload');
  const uploadText = document.getElementById('upload-text');
  const picker = document.getElementById('picker');
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  const term = new Terminal({
    cols: columns, rows: rows, scrollback: 0, theme: theme,
    fontFamily: '"TvxTerminal", monospace', fontSize: 16, lineHeight: 1,
    fontWeightBold: 'normal', drawBoldTextInBrightColors: true,
    cursorBlink: true, convertEol: false,
  });

  let socket = null;
  let download = null;
  let upload = null; // { limit, stopped }
  let ended = false;

  function status(text) { statusLine.textContent = text; }

  function send(kind, bytes) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return false;
    const body = bytes || new Uint8Array(0);
    const message = new Uint8Array(1 + body.length);
    message[0] = kind.charCodeAt(0);
    message.set(body, 1);
    socket.send(message);
    return true;
  }

  function fileHeader(text) {
    const blank = text.indexOf(' ');
    return { size: Number(text.slice(0, blank)), name: text.slice(blank + 1) };
  }

  function offerDownload() {
    const blob = new Blob(download.parts, { type: 'application/octet-stream' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = download.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    status(download.name + ' downloaded (' + download.received + ' bytes)');
    send('a');
    download = null;
  }

  function hideUpload() {
    uploadBar.hidden = true;
    picker.value = '';
    upload = null;
    term.focus();
  }

  async function sendUpload(file) {
    const current = upload;
    uploadBar.hidden = true;
    status('Uploading ' + file.name + '...');
    send('F', encoder.encode(file.size + ' ' + file.name));
    const piece = 64 * 1024;
    for (let at = 0; at < file.size; at += piece) {
      if (current.stopped || ended) return;
      // The socket's own buffer is kept small, so a large file does not sit in memory twice.
      while (socket.bufferedAmount > 1024 * 1024) {
        await new Promise((resolve) => setTimeout(resolve, 20));
        if (current.stopped || ended) return;
      }
      const bytes = new Uint8Array(await file.slice(at, at + piece).arrayBuffer());
      send('u', bytes);
    }
    if (current.stopped || ended) return;
    send('e');
    status(file.name + ' uploaded (' + file.size + ' bytes)');
    hideUpload();
  }

  function received(event) {
    const message = new Uint8Array(event.data);
    if (message.length === 0) return;
    const kind = String.fromCharCode(message[0]);
    const body = message.subarray(1);
    switch (kind) {
      case 'o':
        term.write(body);
        break;
      case 'D': {
        const file = fileHeader(decoder.decode(body));
        download = { name: file.name, size: file.size, parts: [], received: 0 };
        status('Receiving ' + file.name + '...');
        break;
      }
      case 'd':
        if (download) {
          download.parts.push(body.slice());
          download.received += body.length;
        }
        break;
      case 'E':
        if (download) offerDownload();
        break;
      case 'U':
        upload = { limit: Number(decoder.decode(body)), stopped: false };
        uploadText.textContent = 'The BBS waits for your file (at most ' + upload.limit + ' bytes):';
        uploadBar.hidden = false;
        status('');
        break;
      case 'A':
        if (upload) upload.stopped = true;
        hideUpload();
        status(decoder.decode(body));
        break;
    }
  }

  document.getElementById('choose').addEventListener('click', () => picker.click());
  document.getElementById('cancel').addEventListener('click', () => {
    if (!upload) return;
    upload.stopped = true;
    send('c');
    hideUpload();
    status('Upload cancelled');
  });
  picker.addEventListener('change', () => {
    if (upload && picker.files.length > 0) sendUpload(picker.files[0]);
  });

  // For the caller and for tests: what the screen shows, 25 lines of 80 characters.
  window.tvx = {
    term: term,
    ended: () => ended,
    grid: () => {
      const buffer = term.buffer.active;
      const lines = [];
      for (let y = 0; y < rows; ++y) {
        const line = buffer.getLine(buffer.viewportY + y);
        let text = '';
        for (let x = 0; x < columns; ++x) {
          const cell = line ? line.getCell(x) : null;
          const chars = cell ? cell.getChars() : '';
          text += chars === '' ? ' ' : chars;
        }
        lines.push(text);
      }
      return lines;
    },
  };

  function start() {
    term.open(document.getElementById('screen'));
    term.focus();
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    socket = new WebSocket(scheme + location.host + '/', 'tvx');
    socket.binaryType = 'arraybuffer';
    socket.addEventListener('open', () => status('Connected'));
    socket.addEventListener('message', received);
    socket.addEventListener('close', () => {
      ended = true;
      if (upload) upload.stopped = true;
      uploadBar.hidden = true;
      status('The call has ended.');
    });
    term.onData((data) => send('k', encoder.encode(data)));
  }

  // The font is in the page; the widget measures its cells once it is loaded.
  document.fonts.load('16px "TvxTerminal"').then(start, start);
})();
