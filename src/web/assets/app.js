'use strict';
// The browser view of Zelvane: recorders live over the last ten minutes,
// alarms, and the recordings of the data folder. Read-only.
(function () {
  const TEXTS = {
    it: {
      recorders: 'Registratori', recordings: 'Registrazioni', none: 'Nessun registratore attivo',
      noRecordings: 'Nessuna registrazione nella cartella dei dati',
      live: 'in diretta', recording: 'in registrazione', paused: 'in pausa', stopped: 'fermo',
      readings: 'Letture', losses: 'Perdite', file: 'File', lastSeen: 'Ultima lettura',
      silent: 'Il registratore {r} non risponde', stopped_alarm: 'La registrazione di {r} si è fermata',
      disk: 'Il disco si sta riempiendo: {free} liberi', daysLeft: ', circa {days} giorni al ritmo attuale',
      created: 'Creata', duration: 'Durata', events: 'Eventi', showEvents: 'Mostra eventi',
      noEvents: 'Nessun evento oltre 3 quadretti', download: 'Scarica', rec: 'registrazione',
      start: 'Inizio', end: 'Fine', record: 'Record', extreme: 'Estremo', more: 'e altri {n}',
      offline: 'Collegamento interrotto, nuovo tentativo…', increspature: 'increspature', marea: 'marea',
      now: 'ora', minutes: '{m} min', diskFree: 'Disco: {free} liberi', diskDays: ', circa {days} giorni'
    },
    en: {
      recorders: 'Recorders', recordings: 'Recordings', none: 'No recorder running',
      noRecordings: 'No recording in the data folder',
      live: 'live', recording: 'recording', paused: 'paused', stopped: 'stopped',
      readings: 'Readings', losses: 'Losses', file: 'File', lastSeen: 'Last reading',
      silent: 'Recorder {r} is not responding', stopped_alarm: 'The recording of {r} has stopped',
      disk: 'The disk is filling up: {free} free', daysLeft: ', about {days} days left at the current rate',
      created: 'Created', duration: 'Duration', events: 'Events', showEvents: 'Show events',
      noEvents: 'No event beyond 3 squares', download: 'Download', rec: 'recording',
      start: 'Start', end: 'End', record: 'Record', extreme: 'Extreme', more: 'and {n} more',
      offline: 'Connection lost, trying again…', increspature: 'ripples', marea: 'tide',
      now: 'now', minutes: '{m} min', diskFree: 'Disk: {free} free', diskDays: ', about {days} days left'
    }
  };
  const lang = document.documentElement.lang === 'en' ? 'en' : 'it';
  const T = TEXTS[lang];
  const fmt = (s, v) => s.replace(/\{(\w+)\}/g, (_, k) => (k in v ? v[k] : ''));
  const WINDOW_MS = 10 * 60 * 1000;

  // What tests and benches look at: per recorder the readings held, the
  // gaps seen in their numbering, and the newest reading drawn.
  const zelvane = window.zelvane = { recorders: {}, gaps: 0, repeats: 0, lastId: null, drawnMs: {}, drawnAt: {} };

  function el(tag, attrs, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (k === 'class') e.className = v; else e.setAttribute(k, v);
    }
    for (const c of children) e.append(c);
    return e;
  }
  const encodePath = (name) => name.split('/').map(encodeURIComponent).join('/');
  function bytesText(n) {
    const units = ['B', 'kB', 'MB', 'GB', 'TB'];
    let i = 0;
    while (n >= 1000 && i < units.length - 1) { n /= 1000; i++; }
    return n.toLocaleString(lang, { maximumFractionDigits: 1 }) + ' ' + units[i];
  }
  function numberText(x) { return Number(x).toLocaleString(lang, { maximumFractionDigits: 2 }); }

  for (const node of document.querySelectorAll('[data-t]')) node.textContent = T[node.dataset.t];

  // ---- live data ----
  function recorderData(id) {
    let r = zelvane.recorders[id];
    if (!r) r = zelvane.recorders[id] = { t: [], i: [], a: [], next: null, start: 0 };
    return r;
  }
  function takeBatch(b) {
    const r = recorderData(b.r);
    if (r.next !== null && b.n !== r.next) {
      if (b.n > r.next) zelvane.gaps++;
      else if (b.n < r.next && b.n !== 0) { zelvane.repeats++; return; } // had it already
      if (b.n === 0) { r.t.length = 0; r.i.length = 0; r.a.length = 0; r.start = 0; }
    }
    for (let k = 0; k < b.i.length; k++) {
      r.t.push(b.t + b.d[k]); r.i.push(b.i[k]); r.a.push(b.a[k]);
    }
    r.next = b.n + b.i.length;
    // Older than the strip: let go now and then, not at every batch.
    const cut = r.t[r.t.length - 1] - WINDOW_MS;
    if (r.t.length - r.start > 0 && r.t[r.start] < cut) {
      while (r.start < r.t.length && r.t[r.start] < cut) r.start++;
      if (r.start > 20000) {
        r.t = r.t.slice(r.start); r.i = r.i.slice(r.start); r.a = r.a.slice(r.start); r.start = 0;
      }
    }
  }
  let source = null;
  function connect(last) {
    const url = last !== null && last !== undefined ? '/api/live?last=' + last : '/api/live';
    source = new EventSource(url);
    source.addEventListener('r', (e) => {
      zelvane.lastId = e.lastEventId;
      takeBatch(JSON.parse(e.data));
    });
    source.onopen = () => setOffline(false);
    source.onerror = () => {
      setOffline(true);
      // The browser tries again by itself with the last event's number;
      // once it has given up, we start again from there.
      if (source.readyState === EventSource.CLOSED) setTimeout(() => connect(zelvane.lastId), 2000);
    };
  }
  // Closes the stream for a while and comes back where it left off.
  zelvane.reconnectAfter = (ms) => {
    source.close();
    setOffline(true);
    setTimeout(() => connect(zelvane.lastId), ms);
  };
  let offline = false;
  function setOffline(v) { offline = v; }

  // ---- drawing ----
  function drawStrip(canvas, r, nowMs, id) {
    const w = canvas.clientWidth, h = canvas.clientHeight;
    const dpr = window.devicePixelRatio || 1;
    if (canvas.width !== Math.round(w * dpr) || canvas.height !== Math.round(h * dpr)) {
      canvas.width = Math.round(w * dpr); canvas.height = Math.round(h * dpr);
    }
    const g = canvas.getContext('2d');
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.fillStyle = '#000'; g.fillRect(0, 0, w, h);
    g.strokeStyle = '#1a3a1a'; g.lineWidth = 1;
    for (let k = 1; k < 10; k++) { const x = Math.round(w * k / 10) + 0.5; g.beginPath(); g.moveTo(x, 0); g.lineTo(x, h); g.stroke(); }
    const half = h / 2;
    g.beginPath(); g.moveTo(0, half / 2); g.lineTo(w, half / 2); g.moveTo(0, half + half / 2); g.lineTo(w, half + half / 2); g.stroke();
    g.fillStyle = '#6a6'; g.font = '10px sans-serif'; g.textBaseline = 'bottom';
    g.textAlign = 'left'; g.fillText('-' + fmt(T.minutes, { m: 10 }), 2, h - 1);
    g.textAlign = 'center'; g.fillText('-' + fmt(T.minutes, { m: 5 }), w / 2, h - 1);
    g.textAlign = 'right'; g.fillText(T.now, w - 2, h - 1);
    if (!r || r.t.length === r.start) return;
    const end = Math.max(nowMs, r.t[r.t.length - 1]);
    const from = end - WINDOW_MS;
    for (const [values, top, colour] of [[r.i, 0, '#0f0'], [r.a, half, '#ff0']]) {
      // One column per pixel: lowest and highest reading in it, so no spike is lost.
      g.strokeStyle = colour; g.beginPath();
      let col = -1, lo = 255, hi = 0;
      const flushCol = () => {
        if (col < 0) return;
        g.moveTo(col + 0.5, top + half - (hi / 255) * half);
        g.lineTo(col + 0.5, top + half - (lo / 255) * half + 1);
      };
      for (let k = r.start; k < r.t.length; k++) {
        const c = Math.floor((r.t[k] - from) / WINDOW_MS * w);
        if (c < 0) continue;
        if (c !== col) { flushCol(); col = c; lo = 255; hi = 0; }
        const v = values[k];
        if (v < lo) lo = v; if (v > hi) hi = v;
      }
      flushCol();
      g.stroke();
    }
    zelvane.drawnMs[id] = r.t[r.t.length - 1];
    zelvane.drawnAt[id] = Date.now();
    // Benches measure from a line sent to its point on the screen here.
    if (zelvane.drawHook) zelvane.drawHook(id, r);
  }
  function frame() {
    const now = Date.now();
    for (const canvas of document.querySelectorAll('canvas.strip')) {
      const id = canvas.dataset.id;
      drawStrip(canvas, zelvane.recorders[id], now, id);
    }
  }
  let lastFrame = 0;
  function animate(ts) {
    if (ts - lastFrame > 90) { lastFrame = ts; frame(); }
    requestAnimationFrame(animate);
  }

  // ---- state and alarms ----
  const cards = {};
  function renderState(s) {
    const alarms = document.getElementById('alarms');
    alarms.replaceChildren();
    if (offline) alarms.append(el('div', { class: 'alarm' }, T.offline));
    for (const a of s.alarms) {
      let text;
      if (a.kind === 'silent') text = fmt(T.silent, { r: a.recorder }) + (a.detail ? ' (' + a.detail + ')' : '');
      else if (a.kind === 'stopped') text = fmt(T.stopped_alarm, { r: a.recorder }) + (a.detail ? ': ' + a.detail : '');
      else if (a.kind === 'disk') {
        text = fmt(T.disk, { free: bytesText(a.free) });
        if (a.days !== null && a.days !== undefined) text += fmt(T.daysLeft, { days: numberText(a.days) });
      }
      alarms.append(el('div', { class: 'alarm', 'data-kind': a.kind }, text));
    }
    if (s.disk && s.disk.free >= 0) {
      let text = fmt(T.diskFree, { free: bytesText(s.disk.free) });
      if (s.disk.days !== undefined) text += fmt(T.diskDays, { days: numberText(s.disk.days) });
      alarms.append(el('div', { class: 'muted disk' }, text));
    }
    const box = document.getElementById('recorders');
    if (!s.recorders.length) { box.replaceChildren(el('p', { class: 'muted' }, T.none)); return; }
    if (box.querySelector('p.muted')) box.replaceChildren();
    for (const r of s.recorders) {
      let c = cards[r.id];
      if (!c) {
        c = cards[r.id] = {
          name: el('span'), state: el('span', { class: 'state' }), facts: el('div', { class: 'facts' }),
          canvas: el('canvas', { class: 'strip', 'data-id': String(r.id), 'aria-label': T.increspature + ' / ' + T.marea })
        };
        box.append(el('div', { class: 'card recorder', 'data-id': String(r.id) },
          el('h3', {}, c.name, c.state), c.canvas, c.facts));
      }
      c.name.textContent = r.name;
      c.state.textContent = T[r.state] || r.state;
      c.state.className = 'state ' + r.state;
      const facts = [
        [T.readings, numberText(r.readings)], [T.losses, numberText(r.losses)]];
      if (r.file) facts.push([T.file, r.file]);
      for (const [k, v] of Object.entries(r.environment || {})) facts.push([k, numberText(v)]);
      c.facts.replaceChildren(...facts.map(([k, v]) => el('span', { class: 'fact' }, k + ': ', el('b', {}, v))));
    }
  }
  async function pollState() {
    try {
      const res = await fetch('/api/state', { cache: 'no-store' });
      if (res.ok) renderState(await res.json());
    } catch (e) { /* the next poll tries again */ }
    setTimeout(pollState, 2000);
  }

  // ---- recordings ----
  function drawOverview(canvas, o) {
    const w = canvas.clientWidth, h = canvas.clientHeight;
    canvas.width = w; canvas.height = h;
    const g = canvas.getContext('2d');
    g.fillStyle = '#000'; g.fillRect(0, 0, w, h);
    const cols = o.i.length / 2, half = h / 2;
    for (const [values, top, colour] of [[o.i, 0, '#0f0'], [o.a, half, '#ff0']]) {
      g.strokeStyle = colour; g.beginPath();
      for (let c = 0; c < cols; c++) {
        const x = Math.floor(c * w / cols) + 0.5;
        g.moveTo(x, top + half - values[2 * c + 1] / 255 * half);
        g.lineTo(x, top + half - values[2 * c] / 255 * half + 1);
      }
      g.stroke();
    }
    g.strokeStyle = '#f80';
    for (const m of o.marks) { const x = Math.floor(m * w) + 0.5; g.beginPath(); g.moveTo(x, h - 6); g.lineTo(x, h); g.stroke(); }
    g.strokeStyle = '#888';
    for (const p of o.pauses) { const x = Math.floor(p * w) + 0.5; g.beginPath(); g.moveTo(x, 0); g.lineTo(x, h); g.stroke(); }
  }
  async function showEvents(name, box) {
    const res = await fetch('/api/events/' + encodePath(name) + '?squares=3');
    if (!res.ok) { box.replaceChildren(el('p', { class: 'muted' }, await res.text())); return; }
    const e = await res.json();
    if (!e.events.length) { box.replaceChildren(el('p', { class: 'muted' }, T.noEvents)); return; }
    const rows = e.events.map((v) => el('tr', {}, el('td', {}, v.start), el('td', {}, v.end),
      el('td', {}, String(v.record)), el('td', {}, v.sign + String(v.extreme))));
    const table = el('table', {}, el('tr', {}, el('th', {}, T.start), el('th', {}, T.end),
      el('th', {}, T.record), el('th', {}, T.extreme)), ...rows);
    box.replaceChildren(el('div', { class: 'events' }, table));
    if (e.total > e.events.length) box.append(el('p', { class: 'muted' }, fmt(T.more, { n: e.total - e.events.length })));
  }
  const shownRecordings = {};
  async function loadRecordings() {
    try {
      const res = await fetch('/api/recordings', { cache: 'no-store' });
      if (!res.ok) return;
      const list = (await res.json()).recordings;
      const box = document.getElementById('recordings');
      if (!list.length) { box.replaceChildren(el('p', { class: 'muted' }, T.noRecordings)); return; }
      const cardsNow = [];
      for (const r of list) {
        const key = r.name + '|' + r.records;
        let card = shownRecordings[key];
        if (!card) {
          const path = encodePath(r.name);
          const canvas = el('canvas', { class: 'overview' });
          const events = el('div');
          const eventsButton = el('button', { type: 'button' }, T.showEvents);
          eventsButton.addEventListener('click', () => showEvents(r.name, events));
          const seconds = r.rate > 0 ? r.readings / r.rate : 0;
          const links = [el('a', { href: '/files/' + path, download: '' }, T.rec),
            ...r.wav.map((w) => el('a', { href: '/files/' + encodePath(w), download: '' }, w.split('/').pop())),
            el('a', { href: '/export/csv/' + path, download: '', class: 'csv' }, 'CSV'),
            el('a', { href: '/export/edf/' + path, download: '', class: 'edf' }, 'EDF+')];
          card = el('div', { class: 'card recording', 'data-name': r.name },
            el('h3', {}, el('span', {}, r.name), el('span', { class: 'muted' }, r.comment || '')),
            el('div', { class: 'facts' },
              el('span', {}, T.created + ': ', el('b', {}, r.created ? r.created.replace('T', ' ') : r.first)),
              el('span', {}, T.duration + ': ', el('b', {}, new Date(seconds * 1000).toISOString().substring(11, 19) +
                (seconds >= 86400 ? ' +' + Math.floor(seconds / 86400) + 'd' : '')))),
            canvas, el('div', { class: 'downloads' }, T.download + ': ', ...links), eventsButton, events);
          shownRecordings[key] = card;
          if (r.records > 0) {
            fetch('/api/overview/' + path + '?w=' + Math.max(100, Math.min(2000, box.clientWidth || 600)))
              .then((o) => (o.ok ? o.json() : null)).then((o) => { if (o) drawOverview(canvas, o); });
          }
        }
        cardsNow.push(card);
      }
      box.replaceChildren(...cardsNow);
    } finally {
      setTimeout(loadRecordings, 30000);
    }
  }

  connect(null);
  pollState();
  loadRecordings();
  requestAnimationFrame(animate);
})();
