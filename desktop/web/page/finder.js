// The finder's page: the readings as the program pushes them (server-sent events, one per
// refresh of the finder), the last minute's chart, and the finder's tone played here. A reading
// older than a second is not shown as if it were live: the page greys it, says so over it and
// silences the tone until readings come again.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const HZ_PER_STEP = 11.71875; // the finder's tone: 12000 samples a second, a 1024-entry table
  const STALE_MS = 1000; // four refreshes of the finder
  const chart = { points: [], spanMs: 60000, scale: { minimum: 0, maximum: 20, unit: "dB", lock_threshold: null }, range: { low: 0, high: 20 } };

  // --- The theme: as the phone is set, or chosen here (kept on the phone).
  const THEMES = ["auto", "light", "dark"];
  const systemLight = window.matchMedia ? window.matchMedia("(prefers-color-scheme: light)") : null;
  let themeChoice = "auto";
  try { themeChoice = localStorage.getItem("finder-theme") || "auto"; } catch { /* private mode */ }
  function applyTheme() {
    const light = themeChoice === "light" || (themeChoice === "auto" && systemLight && systemLight.matches);
    document.documentElement.dataset.theme = light ? "light" : "dark";
    $("theme").textContent = themeChoice[0].toUpperCase() + themeChoice.slice(1);
    draw();
  }
  $("theme").addEventListener("click", () => {
    themeChoice = THEMES[(THEMES.indexOf(themeChoice) + 1) % THEMES.length];
    try { localStorage.setItem("finder-theme", themeChoice); } catch { /* private mode */ }
    applyTheme();
  });
  if (systemLight) systemLight.addEventListener("change", applyTheme);

  // --- The tone: an oscillator at the finder's pitch, its frequency and level glided so a new
  // pitch or silence never clicks. Browsers start sound only after a tap, hence the switch.
  const tone = { on: false, targetHz: 0, gainTarget: 0, context: null, oscillator: null, gain: null };
  const LEVEL = 0.2;
  let stale = false;
  function steerTone() {
    const playing = tone.on && tone.targetHz > 0 && !stale;
    tone.gainTarget = playing ? LEVEL : 0;
    document.body.dataset.toneHz = String(tone.targetHz);
    $("tone").textContent = !tone.on ? "off" : stale ? "muted" : playing ? `${tone.targetHz.toFixed(1)} Hz` : "silent";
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
    keepAwake(on);
  }
  // What the test and a curious person can read: the frequency the oscillator is steered to
  // (0 while the finder's tone is silent) and what the audio graph does.
  window.finderTone = {
    get on() { return tone.on; },
    get targetHz() { return tone.targetHz; },
    get gainTarget() { return tone.gainTarget; },
    get gainValue() { return tone.gain ? tone.gain.gain.value : 0; },
    get contextState() { return tone.context ? tone.context.state : "none"; },
    get oscillatorHz() { return tone.oscillator ? tone.oscillator.frequency.value : 0; },
  };
  $("sound").addEventListener("change", (e) => setSound(e.target.checked));

  // --- The screen stays on while Sound is on: the wake lock where the browser offers it (a
  // secure context: https, or this computer), otherwise a tiny muted video playing in a loop,
  // which phones treat as something being watched. The video is built in: nothing is fetched.
  const TINY_VIDEO = "data:video/webm;base64,GkXfo59ChoEBQveBAULygQRC84EIQoKEd2VibUKHgQRChYECGFOAZwEAAAAAAAG0EU2bdLlNu4tTq4QVSalmU6yBbk27i1OrhBZUrmtTrIGTTbuLU6uEH0O2dVOsgdRNu4xTq4QcU7trU6yCAaLsrgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAVSalmoCrXsYMPQkBEiYREOyEXTYCGQ2hyb21lV0GGQ2hyb21lFlSua7yuuteBAXPFh/FmRQLb8vSDgQFV7oEBhoVWX1ZQOOCdsIECuoECU8CBAVWwkFWxgQFVuYECVbqBDVW7gQEfQ7Z1AQAAAAAAAMLngQCgzKGigQAAABACAJ0BKgIAAgAEhwiFhYiZhIgYAgAMDWAA/va5AHWhpaaj7oEBpZ4QAgCdASoCAAIABIcIhYWImYSIGAIADA1gAP72pQCguKGYgQD/ALEBABIQ8AAYADA/9AwAAAD+8yQAdaGYppbugQGlkbEBABIQ8AAYABhYL/QACAAA+4EAoLWhlYEC7ACxAQASERQAGAAYWC/0AAgAAHWhmKaW7oEBpZGxAQASEQwAGAAYWC/0AAgAAPuB/xxTu2uNu4uzgQC3hveBAfGB1A==";
  const wake = { kind: "none", lock: null, video: null };
  async function keepAwake(on) {
    if (!on) {
      if (wake.lock) wake.lock.release().catch(() => {});
      wake.lock = null;
      if (wake.video) wake.video.pause();
      wake.kind = "none";
      return;
    }
    if ("wakeLock" in navigator && window.isSecureContext) {
      try {
        wake.lock = await navigator.wakeLock.request("screen");
        wake.kind = "wake-lock";
        wake.lock.addEventListener("release", () => { if (wake.kind === "wake-lock") wake.kind = "none"; });
        return;
      } catch { /* refused (battery saver, no permission): the video instead */ }
    }
    if (!wake.video) {
      const v = document.createElement("video");
      v.className = "keep-awake";
      v.muted = true;
      v.loop = true;
      v.playsInline = true;
      v.setAttribute("muted", "");
      v.setAttribute("playsinline", "");
      v.setAttribute("aria-hidden", "true");
      v.src = TINY_VIDEO;
      document.body.appendChild(v);
      wake.video = v;
    }
    try {
      await wake.video.play();
      wake.kind = "video";
    } catch {
      wake.kind = "none";
    }
  }
  // A wake lock ends when the page is hidden; it is asked for again when the page comes back.
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible" && tone.on) keepAwake(true);
  });
  window.finderWake = {
    get kind() { return wake.kind; },
    get active() { return wake.kind === "wake-lock" ? !!wake.lock && !wake.lock.released : wake.kind === "video" ? !wake.video.paused : false; },
    get video() { return wake.video; },
  };

  // --- The chart: every reading at its age, the newest at "now". Its range is the finder's
  // scale, widened to any reading outside it (below 0 dB when the dish is far off).
  function css(name) { return getComputedStyle(document.documentElement).getPropertyValue(name).trim(); }
  function draw() {
    const canvas = $("chart");
    const ratio = window.devicePixelRatio || 1;
    const w = Math.round(canvas.clientWidth * ratio);
    const h = Math.round(canvas.clientHeight * ratio);
    if (!w || !h) return;
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
    const g = canvas.getContext("2d");
    g.fillStyle = css("--chart-back");
    g.fillRect(0, 0, w, h);
    const { minimum, maximum, lock_threshold: threshold } = chart.scale;
    const pts = chart.points;
    const step = maximum - minimum > 40 ? 20 : 5;
    let low = minimum;
    let high = maximum;
    for (const p of pts) {
      if (p.snr === null) continue;
      if (p.snr < low) low = Math.floor(p.snr / step) * step;
      if (p.snr > high) high = Math.ceil(p.snr / step) * step;
    }
    chart.range = { low, high };
    const newest = pts.length ? pts[pts.length - 1].t : 0;
    const x = (t) => w * (1 - (newest - t) / chart.spanMs);
    const y = (v) => h * (1 - (v - low) / (high - low));
    // Lock shaded.
    g.fillStyle = "rgba(32, 176, 64, 0.22)";
    for (let i = 0; i < pts.length; i++) {
      if (!pts[i].lock) continue;
      const next = i + 1 < pts.length ? pts[i + 1].t : pts[i].t + 250;
      g.fillRect(x(pts[i].t), 0, Math.max(1, x(next) - x(pts[i].t)), h);
    }
    // Grid every 5 (dB or %), labelled at the left.
    g.strokeStyle = css("--grid");
    g.fillStyle = css("--dim");
    g.lineWidth = ratio;
    g.font = `${Math.round(12 * ratio)}px sans-serif`;
    for (let v = Math.ceil(low / step) * step; v <= high; v += step) {
      g.beginPath(); g.moveTo(0, y(v)); g.lineTo(w, y(v)); g.stroke();
      g.fillText(`${v}`, 3 * ratio, v === high ? 13 * ratio : y(v) - 2 * ratio);
    }
    if (threshold !== null && threshold !== undefined) {
      g.strokeStyle = css("--yellow");
      g.setLineDash([6 * ratio, 4 * ratio]);
      g.beginPath(); g.moveTo(0, y(threshold)); g.lineTo(w, y(threshold)); g.stroke();
      g.setLineDash([]);
    }
    // The SNR the finder shows, broken where it showed none or readings are missing.
    g.strokeStyle = css("--trace");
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
  // The times of the chart's points, oldest first, and the range drawn, for a test to read.
  window.finderChart = { get times() { return chart.points.map((p) => p.t); }, get range() { return chart.range; } };

  // --- A reading.
  const latency = [];
  window.finderLatencyMs = latency; // refresh to page update, for measuring
  let lastReadingAt = 0; // performance.now() of the newest reading; 0: none yet
  let staleTimer = 0;
  let lockedOnce = false;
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
    el.firstElementChild.dataset.band = bar.band || "";
    el.setAttribute("aria-valuenow", String(percent));
  }
  const deg = (v, places = 1) => `${v.toFixed(places)}°`;
  const signed = (v, places = 1) => (v >= 0 ? "+" : "") + v.toFixed(places);
  function showPointing(p) {
    $("pointing").hidden = !p;
    if (!p) return;
    $("pointing").classList.toggle("large", !lockedOnce);
    $("pt-satellite").textContent = p.satellite;
    $("pt-azimuth").textContent = deg(p.azimuthTrue);
    $("pt-magnetic").textContent = p.azimuthMagnetic === null ? "true north" : `true; ${deg(p.azimuthMagnetic)} magnetic`;
    $("pt-elevation").textContent = deg(p.elevation);
    $("pt-mount").textContent = p.mountElevation === null ? "" : `dish face ${deg(p.mountElevation)}`;
    $("pt-skew").textContent = `${signed(p.skew)}°`;
    $("pt-skew-line").setAttribute("transform", `rotate(${p.skew})`);
    $("pt-below").hidden = !p.belowHorizon;
    $("pt-dish").hidden = !p.dish;
    if (p.dish) $("pt-dish").textContent = `The simulated dish points at azimuth ${deg(p.dish.azimuth)}, elevation ${deg(p.dish.elevation)}.`;
  }
  function showIdentification(i) {
    const el = $("identification");
    el.hidden = !i;
    if (!i) return;
    el.dataset.state = i.state;
    el.setAttribute("role", i.state === "wrong" ? "alert" : "status");
    $("id-text").textContent = i.state === "wrong" ? `Wrong satellite: ${i.text}` : i.text;
    $("id-services").textContent = i.services && i.services.length ? i.services.slice(0, 4).join(", ") : "";
  }
  // The peak's text breaks only between its parts ("best 12.3 dB", "at az +0.25,", "el -0.50").
  function showPeak(text) {
    const el = $("peak");
    el.textContent = "";
    // (No look-behind in the pattern: older phone browsers cannot parse it.)
    const parts = text.replace(/, /g, ",\n").replace(/ at /g, "\nat ").split("\n");
    parts.forEach((part, i) => {
      const span = document.createElement("span");
      span.textContent = part;
      el.append(span);
      if (i + 1 < parts.length) el.append(" ");
    });
  }
  function show(e) {
    const snr = $("snr");
    snr.textContent = e.snr.text === null ? "--" : e.snr.text;
    snr.dataset.band = e.snr.band;
    $("snr-relative").hidden = e.snr.unit !== "relative";
    setBar("snr-bar", e.bars.snr);
    setBox("lock", e.lock);
    setBox("fec", e.fec, e.fec_text);
    setBox("sync", e.sync);
    for (const row of document.querySelectorAll(".values > div")) {
      const value = e[row.dataset.for];
      row.hidden = value === null || value === undefined;
      if (!row.hidden) row.querySelector("dd").textContent = value.text;
    }
    showPeak(e.peak.text);
    $("receiver").textContent = e.receiver.title;
    $("dish").hidden = !e.dish;
    if (e.dish) {
      const d = e.dish;
      $("dish-error").textContent = `az ${signed(d.azimuth_error_deg, 2)}°, el ${signed(d.elevation_error_deg, 2)}°`;
    }
    $("card").hidden = !e.receiver.card;
    if (e.receiver.card) {
      $("card-name").textContent = e.receiver.card;
      $("card-path").textContent = e.receiver.path || "";
      $("card-trouble").textContent = e.receiver.trouble || "";
    }
    if (e.lock === true) lockedOnce = true;
    showPointing(e.pointing || null);
    showIdentification(e.identification || null);
    fresh();
    tone.targetHz = e.tone ? e.tone.snr_sound * HZ_PER_STEP : 0;
    steerTone();
    const pts = chart.points;
    // A program started again counts its time from zero: its minute starts afresh.
    if (pts.length && e.time_ms < pts[pts.length - 1].t) pts.length = 0;
    pts.push({ t: e.time_ms, snr: e.snr.value, lock: e.lock === true });
    while (pts.length && pts[0].t < e.time_ms - chart.spanMs) pts.shift();
    draw();
    document.body.dataset.timeMs = String(e.time_ms);
    document.body.dataset.sequence = String(e.sequence);
    requestAnimationFrame(() => {
      latency.push(performance.timeOrigin + performance.now() - e.published_unix_us / 1000);
      if (latency.length > 2000) latency.splice(0, latency.length - 2000);
    });
  }

  // --- How old the reading is. A second without one (four refreshes) and it is stale: greyed,
  // said so over the reading, the tone muted; the next reading makes it live again.
  const staleLog = { stale: false, lastReadingWallMs: 0, staleSinceWallMs: 0, liveAgainWallMs: 0 };
  window.finderStale = staleLog;
  function setStale(on) {
    if (stale === on) return;
    stale = on;
    document.body.dataset.stale = String(on);
    $("stale").hidden = !on;
    staleLog.stale = on;
    if (on) staleLog.staleSinceWallMs = Date.now();
    else staleLog.liveAgainWallMs = Date.now();
    steerTone();
    showLink();
  }
  function fresh() {
    lastReadingAt = performance.now();
    staleLog.lastReadingWallMs = Date.now();
    clearTimeout(staleTimer);
    staleTimer = setTimeout(() => setStale(true), STALE_MS);
    setStale(false);
    showLink();
  }
  function ageSeconds() { return lastReadingAt ? (performance.now() - lastReadingAt) / 1000 : 0; }
  setInterval(() => {
    if (lastReadingAt && !stale && performance.now() - lastReadingAt >= STALE_MS) setStale(true);
    if (stale) $("stale-age").textContent = String(Math.floor(ageSeconds()));
    showLink();
  }, 250);

  // --- The connection: the browser reconnects by itself; when it gives up (the program was
  // gone for a while, or full), a new one is made. The header says "live" while the newest
  // reading is less than a second old, and otherwise why it is not.
  let connection = "connecting"; // "open", "connecting", "reconnecting", "busy"
  let busyRetrySeconds = 0;
  function showLink() {
    const link = $("link");
    const age = Math.floor(ageSeconds());
    let state = "connecting";
    let text = "connecting";
    if (lastReadingAt && !stale) [state, text] = ["live", "live"];
    else if (connection === "busy") [state, text] = ["busy", `server full: retry in ${busyRetrySeconds} s`];
    else if (connection === "open" && lastReadingAt) [state, text] = ["stale", `no reading ${age} s`];
    else if (connection === "reconnecting") [state, text] = ["reconnecting", lastReadingAt ? `reconnecting, ${age} s` : "reconnecting"];
    link.dataset.state = state;
    link.textContent = text;
  }
  function setConnection(state) { connection = state; showLink(); }
  let source = null;
  function connect() {
    setConnection(lastReadingAt ? "reconnecting" : "connecting");
    source = new EventSource("events");
    source.addEventListener("open", () => setConnection("open"));
    source.addEventListener("history", (m) => {
      const h = JSON.parse(m.data);
      chart.scale = h.scale;
      chart.spanMs = h.span_ms;
      chart.points = h.points.map(([t, snr, lock]) => ({ t, snr, lock }));
      draw();
    });
    source.addEventListener("reading", (m) => show(JSON.parse(m.data)));
    source.addEventListener("error", () => {
      setConnection("reconnecting");
      if (source.readyState === EventSource.CLOSED) {
        source.close();
        retryLater();
      }
    });
  }
  // The stream was refused: a full server (503) says when to come back, and the page says so.
  async function retryLater() {
    let wait = 1;
    try {
      const answer = await fetch("events", { method: "HEAD", cache: "no-store" });
      if (answer.status === 503) wait = Number(answer.headers.get("Retry-After")) || 5;
    } catch { /* the program is away: try again soon */ }
    if (wait > 1) {
      busyRetrySeconds = wait;
      setConnection("busy");
      const count = setInterval(() => { busyRetrySeconds = Math.max(0, busyRetrySeconds - 1); showLink(); }, 1000);
      setTimeout(() => { clearInterval(count); connect(); }, wait * 1000);
    } else {
      setTimeout(connect, 1000);
    }
  }

  $("peak-reset").addEventListener("click", () => {
    fetch("peak/reset", { method: "POST" }).catch(() => {});
  });
  applyTheme();
  connect();
})();
