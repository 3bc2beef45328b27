// The finder's page: the readings as the program pushes them (server-sent events, one per
// refresh of the finder), the last minute's chart, and the finder's tone played here.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const HZ_PER_STEP = 11.71875; // the finder's tone: 12000 samples a second, a 1024-entry table
  const chart = { points: [], spanMs: 60000, scale: { minimum: 0, maximum: 20, unit: "dB", lock_threshold: null } };

  // --- The tone: an oscillator at the finder's pitch, its frequency and level glided so a new
  // pitch or silence never clicks. Browsers start sound only after a tap, hence the switch.
  const tone = { on: false, targetHz: 0, gainTarget: 0, context: null, oscillator: null, gain: null };
  const LEVEL = 0.2;
  function steerTone() {
    const playing = tone.on && tone.targetHz > 0;
    tone.gainTarget = playing ? LEVEL : 0;
    document.body.dataset.toneHz = String(tone.targetHz);
    $("tone").textContent = !tone.on ? "off" : playing ? `${tone.targetHz.toFixed(1)} Hz` : "silent";
    if (!tone.oscillator) return;
    const now = tone.context.currentTime;
    if (playing) {
      // From silence the pitch is set at once (nothing to glide from); while playing it glides.
      if (tone.gain.gain.value < 0.001) tone.oscillator.frequency.setValueAtTime(tone.targetHz, now);
      else tone.oscillator.frequency.setTargetAtTime(tone.targetHz, now, 0.015);
    }
    tone.gain.gain.setTargetAtTime(tone.gainTarget, now, 0.02);
  }
  function setSound(on) {
    tone.on = on;
    if (on && !tone.context) {
      tone.context = new AudioContext();
      tone.oscillator = tone.context.createOscillator();
      tone.oscillator.type = "sine";
      tone.gain = tone.context.createGain();
      tone.gain.gain.value = 0;
      tone.oscillator.connect(tone.gain).connect(tone.context.destination);
      tone.oscillator.start();
    }
    if (on && tone.context.state !== "running") tone.context.resume();
    steerTone();
  }
  // What the test and a curious person can read: the frequency the oscillator is steered to
  // (0 while the finder's tone is silent) and what the audio graph does.
  window.finderTone = {
    get on() { return tone.on; },
    get targetHz() { return tone.targetHz; },
    get gainTarget() { return tone.gainTarget; },
    get contextState() { return tone.context ? tone.context.state : "none"; },
    get oscillatorHz() { return tone.oscillator ? tone.oscillator.frequency.value : 0; },
  };
  $("sound").addEventListener("change", (e) => setSound(e.target.checked));

  // --- The chart: every reading at its age, the newest at "now".
  function draw() {
    const canvas = $("chart");
    const ratio = window.devicePixelRatio || 1;
    const w = Math.round(canvas.clientWidth * ratio);
    const h = Math.round(canvas.clientHeight * ratio);
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
    const g = canvas.getContext("2d");
    g.fillStyle = "#0b1220";
    g.fillRect(0, 0, w, h);
    const { minimum, maximum, lock_threshold: threshold } = chart.scale;
    const pts = chart.points;
    const newest = pts.length ? pts[pts.length - 1].t : 0;
    const x = (t) => w * (1 - (newest - t) / chart.spanMs);
    const y = (v) => h * (1 - (Math.min(Math.max(v, minimum), maximum) - minimum) / (maximum - minimum));
    // Lock shaded.
    g.fillStyle = "rgba(32, 176, 64, 0.22)";
    for (let i = 0; i < pts.length; i++) {
      if (!pts[i].lock) continue;
      const next = i + 1 < pts.length ? pts[i + 1].t : pts[i].t + 250;
      g.fillRect(x(pts[i].t), 0, Math.max(1, x(next) - x(pts[i].t)), h);
    }
    // Grid every 5 (dB or %), labelled at the left.
    g.strokeStyle = "#2a3a5a";
    g.fillStyle = "#9aa8c0";
    g.lineWidth = ratio;
    g.font = `${Math.round(11 * ratio)}px sans-serif`;
    const step = maximum - minimum > 40 ? 20 : 5;
    for (let v = Math.ceil(minimum / step) * step; v <= maximum; v += step) {
      g.beginPath(); g.moveTo(0, y(v)); g.lineTo(w, y(v)); g.stroke();
      g.fillText(`${v}`, 3 * ratio, y(v) - 2 * ratio);
    }
    if (threshold !== null && threshold !== undefined) {
      g.strokeStyle = "#c8a000";
      g.setLineDash([6 * ratio, 4 * ratio]);
      g.beginPath(); g.moveTo(0, y(threshold)); g.lineTo(w, y(threshold)); g.stroke();
      g.setLineDash([]);
    }
    // The SNR the finder shows, broken where it showed none or readings are missing.
    g.strokeStyle = "#4aa3ff";
    g.lineWidth = 2.5 * ratio;
    g.beginPath();
    let drawing = false;
    for (let i = 0; i < pts.length; i++) {
      const p = pts[i];
      if (p.snr === null || (i > 0 && p.t - pts[i - 1].t > 1000)) { drawing = false; if (p.snr === null) continue; }
      if (drawing) g.lineTo(x(p.t), y(p.snr)); else g.moveTo(x(p.t), y(p.snr));
      drawing = true;
    }
    g.stroke();
  }
  window.addEventListener("resize", draw);
  // The times of the chart's points, oldest first, for a test to read.
  window.finderChart = { get times() { return chart.points.map((p) => p.t); } };

  // --- A reading.
  const latency = [];
  window.finderLatencyMs = latency; // refresh to page update, for measuring
  function setBox(id, value, text) {
    const el = $(id);
    el.hidden = value === null;
    el.classList.toggle("on", value === true);
    if (text !== undefined && text !== null) el.textContent = text;
  }
  function setBar(id, bar) {
    const el = $(id);
    el.hidden = !bar;
    if (!bar) return;
    const percent = Math.min(100, Math.max(0, bar.percent));
    el.firstElementChild.style.width = `${percent}%`;
    el.firstElementChild.style.background = bar.colour ? bar.colour.rgb : "";
    el.setAttribute("aria-valuenow", String(percent));
  }
  // --- Where to point the dish ("pointing": null where no site is known): large until the
  // first lock, then one row. The LNB's picture is seen from behind the dish, so a positive
  // skew turns it clockwise, as on the screen.
  let lockedOnce = false;
  function showPointing(p, locked) {
    const el = $("pointing");
    el.hidden = !p;
    if (!p) return;
    lockedOnce = lockedOnce || locked === true;
    el.classList.toggle("large", !lockedOnce);
    const deg = (v) => `${v.toFixed(1)}°`;
    $("point-satellite").textContent = p.satellite;
    $("point-below").textContent = p.belowHorizon ? "below the horizon" : "";
    $("point-azimuth").textContent = deg(p.azimuthTrue);
    $("point-elevation").textContent = deg(p.elevation);
    $("point-skew").textContent = (p.skew > 0 ? "+" : "") + deg(p.skew);
    $("point-lnb").setAttribute("transform", `rotate(${p.skew})`);
    $("point-skew-way").textContent = `the LNB seen from behind the dish, turned ${Math.abs(p.skew).toFixed(1)}° ${p.skew < 0 ? "anticlockwise" : "clockwise"}`;
    const notes = [p.azimuthMagnetic === null ? "magnetic azimuth not known" : `magnetic ${deg(p.azimuthMagnetic)}`];
    if (p.mountElevation !== null) notes.push(`mount elevation ${deg(p.mountElevation)}`);
    if (p.dish) notes.push(`the dish points at az ${deg(p.dish.azimuth)}, el ${deg(p.dish.elevation)}`);
    $("point-notes").textContent = notes.join(" · ");
  }
  function show(e) {
    const r = e.reading;
    showPointing(e.pointing || null, r.lock);
    const snr = $("snr");
    snr.textContent = e.snr.text === null ? "--" : e.snr.text;
    snr.style.color = e.snr.colour ? e.snr.colour.rgb : "";
    snr.dataset.band = e.snr.band;
    setBar("snr-bar", e.bars.snr);
    setBox("lock", r.lock);
    setBox("fec", r.fec, r.fec_text);
    setBox("sync", r.sync);
    for (const row of document.querySelectorAll(".values > div")) {
      const value = r[row.dataset.for];
      row.hidden = value === null;
      if (value !== null) row.querySelector("dd").textContent = value.trim();
    }
    $("peak").textContent = e.peak.text;
    $("receiver").textContent = e.receiver.title;
    $("dish").hidden = !e.dish;
    if (e.dish) {
      const d = e.dish;
      const sign = (v) => (v >= 0 ? "+" : "") + v.toFixed(2);
      $("dish-error").textContent = `az ${sign(d.azimuth_error_deg)}°, el ${sign(d.elevation_error_deg)}°`;
    }
    $("card").hidden = !e.receiver.card;
    if (e.receiver.card) {
      $("card-name").textContent = e.receiver.card;
      $("card-path").textContent = e.receiver.path || "";
      $("card-trouble").textContent = e.receiver.trouble || "";
    }
    tone.targetHz = e.tone ? e.tone.snr_sound * HZ_PER_STEP : 0;
    steerTone();
    const pts = chart.points;
    // A program started again counts its time from zero: its minute starts afresh.
    if (pts.length && r.time_ms < pts[pts.length - 1].t) pts.length = 0;
    pts.push({ t: r.time_ms, snr: e.snr.value, lock: r.lock === null ? false : r.lock });
    while (pts.length && pts[0].t < r.time_ms - chart.spanMs) pts.shift();
    draw();
    document.body.dataset.timeMs = String(r.time_ms);
    document.body.dataset.sequence = String(e.sequence);
    requestAnimationFrame(() => {
      latency.push(performance.timeOrigin + performance.now() - e.published_unix_us / 1000);
      if (latency.length > 2000) latency.splice(0, latency.length - 2000);
    });
  }

  // --- The connection: the browser reconnects by itself; when it gives up (the program was
  // gone for a while), a new one is made.
  function setLink(state) {
    const link = $("link");
    link.dataset.state = state;
    link.textContent = state;
  }
  let source = null;
  function connect() {
    setLink("connecting");
    source = new EventSource("events");
    source.addEventListener("open", () => setLink("live"));
    source.addEventListener("history", (m) => {
      const h = JSON.parse(m.data);
      chart.scale = h.scale;
      chart.spanMs = h.span_ms;
      chart.points = h.points.map(([t, snr, lock]) => ({ t, snr, lock }));
      draw();
    });
    source.addEventListener("reading", (m) => show(JSON.parse(m.data)));
    source.addEventListener("error", () => {
      setLink("reconnecting");
      if (source.readyState === EventSource.CLOSED) {
        source.close();
        setTimeout(connect, 1000);
      }
    });
  }

  $("peak-reset").addEventListener("click", () => {
    fetch("peak/reset", { method: "POST" }).catch(() => {});
  });
  draw();
  connect();
})();
