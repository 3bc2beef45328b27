// The finder's page in Debian's chromium on readings this test makes itself: the page's own files
// (desktop/web/page/) are served to the browser as the program serves them, and the event
// stream is one the test writes, so every field can differ from every other and the pointing
// and identification the program does not give yet can be shown. Checked:
//  - every field the page shows comes from its own field of the reading;
//  - at 320, 360 and 390 px wide and on its side, the SNR, its bar, the three boxes and the
//    Sound switch are on the first screen, nothing runs off the edge, tapping Sound moves nothing;
//  - every text, and each of the four bands, stands out from what is behind it (4.5:1, or 3:1
//    for large text) in the light and the dark theme;
//  - the pointing is large before the first lock, a wrong satellite cannot be missed;
//  - the chart draws readings below 0 dB, the peak's text breaks only between its parts;
//  - the screen is kept on with the wake lock where it is offered, else a muted looping video
//    built into the page;
//  - a full server (503) is retried when it says, and the page says so.
// The ratios measured go to $VEVOVUVADO_SHOTS (else build/browser-test)/contrast.json; with
// VEVOVUVADO_DOC_SHOTS=1 the README's pictures are made again in docs/.

import { test, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./chromium_launch.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const out = process.env.VEVOVUVADO_SHOTS ?? join(repo, "build/browser-test");
mkdirSync(out, { recursive: true });
const pageDir = join(repo, "desktop/web/page");
const ORIGIN = "http://127.0.0.1:8181";
const HZ_PER_STEP = 11.71875;

// A reading as the program sends it (snapshot_json.cpp), every figure different from the others.
function reading(overrides = {}) {
  return {
    sequence: 7, time: "2026-12-13T07:30:00.123Z", published_unix_us: Date.now() * 1000, time_ms: 5000,
    snr: { value: 6.4, unit: "dB", text: "6.4dB", colour: { name: "std_dyellow", rgb: "#C8A000" }, band: "yellow" },
    lock: true, carrier: null, fec: true, sync: false, fec_text: "FEC 3/4",
    agc1: { value: 81, unit: "%", text: "81%" },
    agc2: { value: 33, unit: "%", text: "33%" },
    errors: { value: 17, unit: "", text: "17" },
    frequency: { value: 11836.125, unit: "MHz", text: "11836.125 MHz/H", polarisation: "H" },
    offset: { value: -1.342, unit: "MHz", text: "-1.342 MHz" },
    symbol_rate: { value: 27.5, unit: "MSym/s", text: "27.500 kSym" },
    bars: { snr: { percent: 33, colour: { name: "std_dyellow", rgb: "#C8A000" }, band: "yellow" }, agc1: null, agc: null, ber: null },
    peak: { snr: 12.3, unit: "dB", azimuth_deg: 0.25, elevation_deg: -0.5, text: "best 12.3 dB at az +0.25, el -0.50" },
    tone: { snr_sound: 64, hz: 64 * HZ_PER_STEP },
    receiver: { title: "Satellite receiver · STV0299B", card: "ST STV0299 DVB-S, adapter 0/0 (pci)", path: "statistics in dB", trouble: "weak signal" },
    dish: { azimuth_error_deg: -1.125, elevation_error_deg: 0.375, true_snr_db: 6.5 },
    pointing: { satellite: "19.2E", azimuthTrue: 172.7, azimuthMagnetic: 168.9, declination: 3.8, elevation: 29.7,
      mountElevation: 5.7, skew: 4.4, belowHorizon: false, dish: { azimuth: 171.0, elevation: 30.1 } },
    identification: { state: "wrong", text: "13.0E, not 19.2E: network Hot Bird", position: "13.0E", expected: "19.2E",
      network: "Hot Bird", onid: 318, tsid: 12400, services: ["Rai 1", "Rai 2"] },
    ...overrides,
  };
}
const HISTORY = { scale: { minimum: 0, maximum: 15, unit: "dB", lock_threshold: 3 }, span_ms: 60000,
  points: [[1000, 11.5, true], [1250, 4.0, true], [1500, -3.2, false], [1750, -7.4, false], [2000, -6.0, false]] };

// --- The browser, with the page's files and a stream the test writes.
const browser = await launchChromium({ width: 360, height: 640 }, { deviceScaleFactor: 1 });
const { context } = browser;
after(() => browser.close());
const files = { "/": ["index.html", "text/html"], "/finder.css": ["finder.css", "text/css"], "/finder.js": ["finder.js", "text/javascript"] };
const served = { current: reading(), history: HISTORY, eventsAsked: 0, busy: 0, requests: [] };
await context.route(`${ORIGIN}/**`, async (route) => {
  const url = new URL(route.request().url());
  served.requests.push(url.pathname);
  if (files[url.pathname]) {
    const [name, type] = files[url.pathname];
    return route.fulfill({ status: 200, contentType: type, body: readFileSync(join(pageDir, name)) });
  }
  if (url.pathname === "/events") {
    served.eventsAsked++;
    if (served.busy > 0) {
      served.busy--;
      return route.fulfill({ status: 503, headers: { "Retry-After": "2" }, contentType: "text/html", body: "busy" });
    }
    // The stream ends after the reading and the browser comes back for the next 0.2 s later, so
    // the page keeps getting readings.
    const e = { ...served.current, published_unix_us: Date.now() * 1000 };
    return route.fulfill({ status: 200, contentType: "text/event-stream",
      body: `retry: 200\n\nevent: history\ndata: ${JSON.stringify(served.history)}\n\nid: ${e.sequence}\nevent: reading\ndata: ${JSON.stringify(e)}\n\n` });
  }
  if (url.pathname === "/peak/reset") return route.fulfill({ status: 202, body: "" });
  return route.fulfill({ status: 404, body: "" });
});

async function openPage({ width = 360, height = 640, scheme = "dark", init = null, first = reading() } = {}) {
  served.current = first;
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.setViewportSize({ width, height });
  await page.emulateMedia({ colorScheme: scheme });
  if (init) await page.addInitScript(init);
  await page.goto(`${ORIGIN}/`);
  await page.waitForFunction(() => document.body.dataset.sequence !== undefined, null, { timeout: 5000 });
  return { page, errors };
}

// Shows `e` and waits until the page has it.
async function serve(page, e) {
  served.current = e;
  await page.waitForFunction((t) => document.getElementById("snr").textContent === t, e.snr.text, { timeout: 5000 });
  await page.waitForTimeout(50);
}

test("every field the page shows comes from its own field of the reading", async () => {
  const { page, errors } = await openPage();
  const e = reading();
  await serve(page, e);
  await page.click("label.switch");
  const shown = await page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const value = (f) => document.querySelector(`.values > div[data-for="${f}"] dd`).textContent;
    const box = (id) => { const b = document.getElementById(id); return b.hidden ? null : b.classList.contains("on"); };
    return {
      snr: text("snr"), band: document.getElementById("snr").dataset.band,
      relative: !document.getElementById("snr-relative").hidden,
      lock: box("lock"), fec: box("fec"), sync: box("sync"), fecText: text("fec"),
      agc1: value("agc1"), agc2: value("agc2"), errors: value("errors"), frequency: value("frequency"),
      symbol: value("symbol_rate"), offset: value("offset"),
      bar: document.querySelector("#snr-bar > div").style.width, barBand: document.querySelector("#snr-bar > div").dataset.band,
      peak: text("peak"), receiver: text("receiver"), dish: text("dish-error"),
      card: text("card-name"), path: text("card-path"), trouble: text("card-trouble"),
      toneHz: window.finderTone.targetHz,
      satellite: text("pt-satellite"), azimuth: text("pt-azimuth"), magnetic: text("pt-magnetic"),
      elevation: text("pt-elevation"), mount: text("pt-mount"), skew: text("pt-skew"),
      skewTurn: document.getElementById("pt-skew-line").getAttribute("transform"),
      pointedDish: text("pt-dish"), below: document.getElementById("pt-below").hidden,
      identification: text("id-text"), services: text("id-services"),
      identificationState: document.getElementById("identification").dataset.state,
    };
  });
  const expected = {
    snr: e.snr.text, band: e.snr.band, relative: false, lock: e.lock, fec: e.fec, sync: e.sync, fecText: e.fec_text,
    agc1: e.agc1.text, agc2: e.agc2.text, errors: e.errors.text, frequency: e.frequency.text,
    symbol: e.symbol_rate.text, offset: e.offset.text, bar: `${e.bars.snr.percent}%`, barBand: e.bars.snr.band,
    peak: e.peak.text, receiver: e.receiver.title, dish: "az -1.13°, el +0.38°",
    card: e.receiver.card, path: e.receiver.path, trouble: e.receiver.trouble,
    toneHz: e.tone.snr_sound * HZ_PER_STEP,
    satellite: "19.2E", azimuth: "172.7°", magnetic: "true; 168.9° magnetic", elevation: "29.7°",
    mount: "dish face 5.7°", skew: "+4.4°", skewTurn: "rotate(4.4)",
    pointedDish: "The simulated dish points at azimuth 171.0°, elevation 30.1°.", below: true,
    identification: `Wrong satellite: ${e.identification.text}`, services: "Rai 1, Rai 2", identificationState: "wrong",
  };
  assert.deepEqual(shown, expected);

  // Each figure moved alone moves only its own place on the page.
  const moved = reading({ dish: { azimuth_error_deg: 2.5, elevation_error_deg: 0.375, true_snr_db: 6.5 },
    snr: { ...e.snr, text: "6.5dB" } });
  await serve(page, moved);
  assert.equal(await page.evaluate(() => document.getElementById("dish-error").textContent), "az +2.50°, el +0.38°");
  const elevationMoved = reading({ dish: { azimuth_error_deg: -1.125, elevation_error_deg: -0.875, true_snr_db: 6.5 },
    snr: { ...e.snr, text: "6.6dB" } });
  await serve(page, elevationMoved);
  assert.equal(await page.evaluate(() => document.getElementById("dish-error").textContent), "az -1.13°, el -0.88°");
  // A card that reports no dB: the page says the figure is relative.
  await serve(page, reading({ snr: { ...e.snr, text: "6.7dB", unit: "relative" } }));
  assert.equal(await page.evaluate(() => document.getElementById("snr-relative").hidden), false);
  assert.deepEqual(errors, []);
  await page.close();
});

// The boxes of the elements that must be on the first screen, what runs off the edge, and the
// scroll position.
async function firstScreen(page) {
  return page.evaluate(() => {
    const box = (sel) => { const r = document.querySelector(sel).getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
    const offEdge = [];
    for (const el of document.body.querySelectorAll("*")) {
      const r = el.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) continue;
      if (el.closest("[hidden]") || el.classList.contains("keep-awake")) continue;
      if (r.right > innerWidth + 0.5 || r.left < -0.5) offEdge.push(`${el.tagName}#${el.id}.${el.className} ${r.left}..${r.right}`);
    }
    return {
      parts: { snr: box("#snr"), bar: box("#snr-bar"), lock: box("#lock"), fec: box("#fec"), sync: box("#sync"), sound: box("label.switch") },
      offEdge, scrollWidth: document.documentElement.scrollWidth, width: innerWidth, height: innerHeight, scrollY,
    };
  });
}

test("the reading and the Sound switch are on the first screen, at phone widths and on its side", async () => {
  const sizes = [[320, 568], [360, 640], [390, 844], [640, 360], [844, 390]];
  for (const [width, height] of sizes) {
    // Before the first lock: the pointing is large, and the identification says it is wrong.
    // The widest the finder writes: "-10.5dB".
    const { page } = await openPage({ width, height, first: reading({ lock: false, fec: false, sync: false,
      snr: { value: -10.5, unit: "dB", text: "-10.5dB", colour: { name: "std_dmagenta", rgb: "#A02090" }, band: "magenta" } }) });
    assert.equal(await page.evaluate(() => document.getElementById("pointing").classList.contains("large")), true);
    const before = await firstScreen(page);
    const where = `${width}x${height}`;
    for (const [name, r] of Object.entries(before.parts)) {
      assert.ok(r.left >= 0 && r.top >= 0 && r.right <= width + 0.5 && r.bottom <= height + 0.5,
        `${where}: ${name} on the first screen (${JSON.stringify(r)})`);
    }
    assert.deepEqual(before.offEdge, [], `${where}: nothing runs off the edge`);
    assert.ok(before.scrollWidth <= width, `${where}: no sideways scrolling (${before.scrollWidth})`);
    if (width > height) {
      const { snr, sound } = before.parts;
      assert.ok(sound.left >= snr.right && sound.top < snr.bottom, `${where}: the SNR and Sound side by side`);
    }
    await page.click("label.switch");
    await page.waitForTimeout(100);
    const afterTap = await firstScreen(page);
    assert.equal(afterTap.scrollY, before.scrollY, `${where}: tapping Sound does not scroll`);
    assert.deepEqual(afterTap.parts.snr, before.parts.snr, `${where}: tapping Sound does not move the SNR`);
    assert.equal(await page.evaluate(() => window.finderTone.on), true);
    await page.close();
  }
});

// WCAG's contrast ratio of two "rgb(...)" colours; the second may not be transparent.
function ratio(a, b) {
  const lum = (c) => {
    const [r, g, bl] = c.match(/[\d.]+/g).slice(0, 3).map(Number).map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

// Every element with text of its own: its colour, the colour behind it (the nearest opaque
// background), and whether its text is large (24 px, or 18.66 px bold).
async function textColours(page) {
  return page.evaluate(() => {
    const found = [];
    const behind = (el) => {
      for (let e = el; e; e = e.parentElement) {
        const bg = getComputedStyle(e).backgroundColor;
        const alpha = bg.startsWith("rgba") ? Number(bg.match(/[\d.]+/g)[3]) : 1;
        if (alpha >= 0.99) return bg;
      }
      return getComputedStyle(document.body).backgroundColor;
    };
    for (const el of document.body.querySelectorAll("*")) {
      if (el.closest("[hidden]") || el.closest(".stale") || ["SCRIPT", "CANVAS", "VIDEO"].includes(el.tagName)) continue;
      const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
      if (!own) continue;
      const s = getComputedStyle(el);
      const size = parseFloat(s.fontSize);
      const bold = Number(s.fontWeight) >= 700;
      found.push({ what: `${el.tagName.toLowerCase()}#${el.id}${el.className ? "." + el.className : ""} "${el.textContent.trim().slice(0, 20)}"`,
        colour: s.color, back: behind(el), large: size >= 24 || (bold && size >= 18.66) });
    }
    return found;
  });
}

test("every text and each band stands out in the light and the dark theme", async () => {
  const measured = {};
  for (const scheme of ["dark", "light"]) {
    const { page } = await openPage({ scheme });
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), scheme, "the theme follows the phone");
    measured[scheme] = {};
    const bandShades = {
      green: { name: "std_green", rgb: "#20B040" }, yellow: { name: "std_dyellow", rgb: "#C8A000" },
      red: { name: "std_red", rgb: "#E02020" }, magenta: { name: "std_dmagenta", rgb: "#A02090" },
    };
    for (const [band, colour] of Object.entries(bandShades)) {
      const e = reading({ snr: { value: 5, unit: "dB", text: `5.${band.length}dB`, colour, band },
        bars: { snr: { percent: 40, colour, band }, agc1: null, agc: null, ber: null } });
      await serve(page, e);
      const c = await page.evaluate(() => {
        const snr = document.getElementById("snr");
        const fill = document.querySelector("#snr-bar > div");
        return { snr: getComputedStyle(snr).color, panel: getComputedStyle(snr.closest("section")).backgroundColor,
          fill: getComputedStyle(fill).backgroundColor, track: getComputedStyle(fill.parentElement).backgroundColor,
          band: snr.dataset.band };
      });
      assert.equal(c.band, band);
      const text = ratio(c.snr, c.panel);
      const bar = ratio(c.fill, c.track);
      measured[scheme][band] = { colour: c.snr, on: c.panel, text: Number(text.toFixed(2)), bar: Number(bar.toFixed(2)) };
      // The SNR is large text (3:1), but every band passes even the 4.5:1 of small text; the bar
      // is a shape (3:1).
      assert.ok(text >= 4.5, `${scheme} ${band}: the SNR ${c.snr} on ${c.panel} is ${text.toFixed(2)}:1`);
      assert.ok(bar >= 3, `${scheme} ${band}: the bar ${c.fill} on ${c.track} is ${bar.toFixed(2)}:1`);
      for (const t of await textColours(page)) {
        const r = ratio(t.colour, t.back);
        assert.ok(r >= (t.large ? 3 : 4.5), `${scheme}: ${t.what} ${t.colour} on ${t.back} is ${r.toFixed(2)}:1`);
      }
    }
    // The boxes lit, the identification confirmed and wrong, the link's states: each readable.
    for (const state of ["confirmed", "wrong"]) {
      await serve(page, reading({ identification: { ...reading().identification, state }, snr: { ...reading().snr, text: `7.${state.length}dB` } }));
      for (const t of await textColours(page)) {
        const r = ratio(t.colour, t.back);
        assert.ok(r >= (t.large ? 3 : 4.5), `${scheme} ${state}: ${t.what} ${t.colour} on ${t.back} is ${r.toFixed(2)}:1`);
      }
    }
    await page.close();
  }
  // The Theme button chooses, and the choice stays.
  const { page } = await openPage({ scheme: "dark" });
  await page.click("#theme");
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "light");
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.theme === "light");
  await page.click("#theme");
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "dark");
  await page.click("#theme");
  await page.close();
  writeFileSync(join(out, "contrast.json"), JSON.stringify(measured, null, 2) + "\n");
  console.log(JSON.stringify(measured));
});

test("the pointing is large before the first lock, and a wrong satellite cannot be missed", async () => {
  const unlocked = reading({ lock: false, snr: { ...reading().snr, text: "1.1dB" } });
  const { page } = await openPage({ width: 360, height: 640, first: unlocked });
  const before = await page.evaluate(() => ({
    large: document.getElementById("pointing").classList.contains("large"),
    size: parseFloat(getComputedStyle(document.getElementById("pt-azimuth")).fontSize),
  }));
  assert.ok(before.large && before.size >= 30, `the pointing is large before a lock (${before.size} px)`);
  const wrong = await page.evaluate(() => {
    const el = document.getElementById("identification");
    const r = el.getBoundingClientRect();
    const s = getComputedStyle(el);
    return { role: el.getAttribute("role"), bottom: r.bottom, size: parseFloat(s.fontSize), back: s.backgroundColor, text: el.textContent };
  });
  assert.equal(wrong.role, "alert");
  assert.ok(wrong.bottom <= 640, "on the first screen");
  assert.ok(wrong.size >= 22, `large (${wrong.size} px)`);
  assert.match(wrong.text, /Wrong satellite: 13\.0E, not 19\.2E/);
  assert.ok(ratio(wrong.back, "rgb(23, 35, 61)") >= 2, "a red unlike the panel");

  await serve(page, reading({ lock: true, identification: { ...reading().identification, state: "confirmed", text: "19.2E confirmed: network ASTRA 1" },
    snr: { ...reading().snr, text: "11.1dB" } }));
  const after = await page.evaluate(() => ({
    large: document.getElementById("pointing").classList.contains("large"),
    size: parseFloat(getComputedStyle(document.getElementById("pt-azimuth")).fontSize),
    role: document.getElementById("identification").getAttribute("role"),
  }));
  assert.ok(!after.large && after.size < before.size, "smaller once locked");
  assert.equal(after.role, "status");

  // No site, no lock yet: neither is shown.
  const bare = reading({ snr: { ...reading().snr, text: "2.2dB" } });
  delete bare.pointing;
  delete bare.identification;
  await serve(page, bare);
  assert.deepEqual(await page.evaluate(() => [document.getElementById("pointing").hidden, document.getElementById("identification").hidden]), [true, true]);
  await page.close();
});

test("the chart draws readings below 0 dB and the peak's text breaks only between its parts", async () => {
  const { page } = await openPage({ width: 320, height: 568 });
  await serve(page, reading({ snr: { ...reading().snr, text: "-6.0dB", value: -6 }, time_ms: 2250 }));
  const range = await page.evaluate(() => window.finderChart.range);
  assert.ok(range.low <= -7.4 && range.high >= 15, `the chart's range ${JSON.stringify(range)} holds every reading`);
  // The trace's pixels reach below the 0 dB line.
  const traced = await page.evaluate(() => {
    const c = document.getElementById("chart");
    const g = c.getContext("2d");
    const { low, high } = window.finderChart.range;
    const zeroY = Math.round(c.height * (1 - (0 - low) / (high - low)));
    const trace = getComputedStyle(document.documentElement).getPropertyValue("--trace").trim();
    const want = [1, 3, 5].map((i) => parseInt(trace.slice(i, i + 2), 16));
    const { data } = g.getImageData(0, zeroY + 4, c.width, c.height - zeroY - 4);
    let near = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (Math.abs(data[i] - want[0]) + Math.abs(data[i + 1] - want[1]) + Math.abs(data[i + 2] - want[2]) < 40) near++;
    }
    return near;
  });
  assert.ok(traced > 20, `the trace below 0 dB (${traced} pixels)`);
  const parts = await page.evaluate(() => [...document.querySelectorAll("#peak > span")].map((s) => ({ text: s.textContent, lines: s.getClientRects().length })));
  assert.deepEqual(parts.map((p) => p.text), ["best 12.3 dB", "at az +0.25,", "el -0.50"]);
  for (const p of parts) assert.equal(p.lines, 1, `"${p.text}" on one line`);
  await page.close();
});

test("the screen is kept on while Sound is on: the wake lock where offered, else a muted video", async () => {
  await context.grantPermissions(["screen-wake-lock"], { origin: ORIGIN }).catch(() => {});
  const secure = await openPage();
  await secure.page.click("label.switch");
  await secure.page.waitForFunction(() => window.finderWake.kind !== "none", null, { timeout: 5000 });
  const locked = await secure.page.evaluate(() => ({ kind: window.finderWake.kind, active: window.finderWake.active, secure: isSecureContext }));
  assert.equal(locked.secure, true);
  assert.deepEqual(locked, { kind: "wake-lock", active: true, secure: true }, "the wake lock in a secure context");
  await secure.page.click("label.switch");
  assert.equal(await secure.page.evaluate(() => window.finderWake.active), false, "released with Sound off");
  await secure.page.close();

  // A page opened as http://192.168.x.y:PORT/ is no secure context: no wake lock there.
  served.requests.length = 0;
  const plain = await openPage({ init: () => {
    Object.defineProperty(window, "isSecureContext", { value: false });
    delete Navigator.prototype.wakeLock;
  } });
  await plain.page.click("label.switch");
  await plain.page.waitForFunction(() => window.finderWake.kind !== "none", null, { timeout: 5000 });
  const t0 = await plain.page.evaluate(() => window.finderWake.video.currentTime);
  await plain.page.waitForTimeout(1500);
  const video = await plain.page.evaluate(() => {
    const v = window.finderWake.video;
    return { kind: window.finderWake.kind, active: window.finderWake.active, muted: v.muted, loop: v.loop,
      inline: v.playsInline, source: v.currentSrc.slice(0, 23), time: v.currentTime, paused: v.paused, error: v.error };
  });
  assert.equal(video.kind, "video");
  assert.deepEqual({ ...video, time: undefined }, { kind: "video", active: true, muted: true, loop: true, inline: true,
    source: "data:video/webm;base64,", time: undefined, paused: false, error: null });
  assert.ok(video.time !== t0, "the video plays");
  assert.deepEqual(served.requests.filter((p) => !["/", "/finder.css", "/finder.js", "/events"].includes(p)), [], "nothing fetched for it");
  await plain.page.click("label.switch");
  assert.equal(await plain.page.evaluate(() => window.finderWake.video.paused), true, "stopped with Sound off");
  await plain.page.close();
});

test("a full server is retried when it says, and the page says so", async () => {
  const { page } = await openPage();
  const asked = served.eventsAsked;
  // The next connection of the stream is refused, and so is the page's look at why.
  served.busy = 2;
  await page.waitForFunction(() => document.getElementById("link").dataset.state === "busy", null, { timeout: 5000 });
  assert.match(await page.evaluate(() => document.getElementById("link").textContent), /^server full: retry in [0-2] s$/);
  await page.waitForFunction(() => document.getElementById("link").dataset.state === "live", null, { timeout: 6000 });
  assert.ok(served.eventsAsked > asked + 1, "connected again by itself");
  await page.close();
});

// The README's pictures: 360x640 and on its side, light and dark.
if (process.env.VEVOVUVADO_DOC_SHOTS) {
  test("the README's pictures", async () => {
    for (const scheme of ["dark", "light"]) {
      for (const [width, height, name] of [[360, 640, "phone"], [740, 360, "landscape"]]) {
        const { page } = await openPage({ width, height, scheme });
        served.history = { ...HISTORY, points: Array.from({ length: 120 }, (_, i) => [i * 250, 6 + 5 * Math.sin(i / 12), i > 30]) };
        const e = reading({ lock: true, sync: true, time_ms: 119 * 250, tone: { snr_sound: 118, hz: 118 * HZ_PER_STEP }, snr: { ...reading().snr, text: "11.8dB", value: 11.8, band: "green", colour: { name: "std_green", rgb: "#20B040" } },
          bars: { snr: { percent: 61, colour: { name: "std_green", rgb: "#20B040" }, band: "green" }, agc1: null, agc: null, ber: null },
          identification: { ...reading().identification, state: "confirmed", text: "19.2E confirmed: network ASTRA 1", services: ["Das Erste", "ZDF"] },
          receiver: { title: "Satellite receiver · STV0299B", card: null, path: null, trouble: null } });
        await page.reload();
        await serve(page, e);
        await page.click("label.switch");
        await page.waitForTimeout(300);
        await page.screenshot({ path: join(repo, "docs", `finder-${name}-${scheme}.png`) });
        await page.close();
        served.history = HISTORY;
      }
    }
  });
}
