// The finder's page in Debian's chromium (headless, driven by playwright-core) against
// vevovuvado-desktop on a scripted simulated run in real time with --serve and --csv:
//  - the page shows the SNR text, its colour band and the lock the finder's widgets show (the
//    CSV rows), within one refresh;
//  - the page's oscillator is steered to the finder's pitch (snr_sound x 11.71875 Hz, silent at 0);
//  - a screenshot at phone size shows the SNR bar in its band's colour and the chart's trace;
//  - the page reconnects by itself when the program comes back;
//  - the program stopped (its stream frozen), killed and started again: the reading is greyed,
//    says so and the tone is muted a second after the last reading, and all comes back by itself.
// The program: $VEVOVUVADO_DESKTOP, else build/default/vevovuvado-desktop. The screenshot and
// the runs' files go to $VEVOVUVADO_SHOTS, else build/browser-test.

import { test, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./chromium_launch.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const program = process.env.VEVOVUVADO_DESKTOP ?? join(repo, "build/default/vevovuvado-desktop");
const out = process.env.VEVOVUVADO_SHOTS ?? join(repo, "build/browser-test");
mkdirSync(out, { recursive: true });

const REFRESH_MS = 250;
const HZ_PER_STEP = 11.71875;
const STALE_MS = 1000;

// The dish: on the satellite (green), off by 1.3 (yellow, about 6.9 dB), 1.6 (red with lock,
// about 4.3 dB), 1.85 (red, no lock, about 1.7 dB), 2.5 degrees (far below -1 dB: blinking),
// and back. The built-in receiver: 12 dB on target, a beamwidth of 2 degrees, lock from 3 dB.
const SCRIPT = `toggle sound
dish 0 0
wait 3000
dish 1.3 0
wait 2500
dish 1.6 0
wait 2500
dish 1.85 0
wait 2000
dish 2.5 0
wait 3000
dish 0 0
wait 4000
`;
const SECOND_SCRIPT = "dish 0.4 0\nwait 6000\n";

// --- The program.
function startProgram(name, script, port) {
  const dir = join(out, name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, "script.txt"), script);
  const child = spawn(program, ["--script", "script.txt", "--real-time", "--serve", `127.0.0.1:${port}`,
    "--csv", "readings.csv"], { cwd: dir, stdio: ["ignore", "pipe", "pipe"] });
  let stdout = "";
  let stderr = "";
  child.stdout.on("data", (d) => { stdout += d; });
  child.stderr.on("data", (d) => { stderr += d; });
  const ended = new Promise((done) => child.on("exit", (code) => done(code)));
  const url = new Promise((found, failed) => {
    const look = setInterval(() => {
      const m = stdout.match(/the finder's page at (http:\/\/127\.0\.0\.1:(\d+)\/)\n/);
      if (m) { clearInterval(look); found({ url: m[1], port: Number(m[2]) }); }
    }, 20);
    ended.then((code) => { clearInterval(look); failed(new Error(`${name} ended (${code}): ${stderr}`)); });
  });
  return { dir, child, ended, url, stderr: () => stderr };
}

function readCsv(dir) {
  const lines = readFileSync(join(dir, "readings.csv"), "utf8").split("\n").filter((l) => l);
  const cells = (line) => {
    const result = [""];
    let quoted = false;
    for (let i = 0; i < line.length; i++) {
      const c = line[i];
      if (c === '"' && quoted && line[i + 1] === '"') { result[result.length - 1] += '"'; i++; }
      else if (c === '"') quoted = !quoted;
      else if (c === "," && !quoted) result.push("");
      else result[result.length - 1] += c;
    }
    return result;
  };
  const header = cells(lines[0]);
  return lines.slice(1).map((l) => Object.fromEntries(cells(l).map((v, i) => [header[i], v])));
}

// The band snr_num has at each row, as the finder colours it: green above 7.5 dB, yellow from 5
// to 7.5, red above -1 and below 5, and at -1 and below red for two refreshes and magenta for
// three, from the first such refresh on. The text has one decimal: on a border the value
// behind it may lie either side, and both bands are allowed.
function bandsOf(rows) {
  const allowed = [];
  let blinkRun = 0;
  let runUncertain = false;
  for (const row of rows) {
    const v = parseFloat(row.snr_num);
    const set = new Set();
    if (v >= 7.5) set.add("green");
    if (v >= 5 && v <= 7.5) set.add("yellow");
    if (v >= -1 && v <= 5) set.add("red");
    const blinking = v <= -1;
    if (blinking) {
      runUncertain = runUncertain || v === -1;
      if (runUncertain) { set.add("red"); set.add("magenta"); }
      else set.add(blinkRun % 5 <= 1 ? "red" : "magenta");
      blinkRun++;
    } else {
      blinkRun = 0;
      runUncertain = false;
    }
    allowed.push(set);
  }
  return allowed;
}

// --- The browser.
const browser = await launchChromium({ width: 390, height: 844 }, { deviceScaleFactor: 1 });
const { context } = browser;
after(() => browser.close());
const page = context.pages()[0] ?? (await context.newPage());
const pageErrors = [];
page.on("pageerror", (e) => pageErrors.push(String(e)));

// What the page shows, read once the next reading has come and the tone has had 120 ms to glide.
async function nextSample(previousSequence) {
  await page.waitForFunction((seq) => document.body.dataset.sequence !== seq, previousSequence,
    { timeout: 5000 });
  await page.waitForTimeout(120);
  return page.evaluate(() => {
    const snr = document.getElementById("snr");
    const lock = document.getElementById("lock");
    return {
      sequence: document.body.dataset.sequence,
      timeMs: Number(document.body.dataset.timeMs),
      text: snr.textContent,
      band: snr.dataset.band,
      colour: getComputedStyle(snr).color.match(/\d+/g).map(Number),
      // The page's own shade of the band, in the theme it shows.
      shade: (() => {
        const probe = document.createElement("span");
        probe.style.color = `var(--${snr.dataset.band || "text"})`;
        document.body.append(probe);
        const c = getComputedStyle(probe).color.match(/\d+/g).map(Number);
        probe.remove();
        return c;
      })(),
      lock: lock.hidden ? null : lock.classList.contains("on"),
      targetHz: window.finderTone.targetHz,
      gainTarget: window.finderTone.gainTarget,
      oscillatorHz: window.finderTone.oscillatorHz,
      context: window.finderTone.contextState,
      link: document.getElementById("link").dataset.state,
    };
  });
}

// Counts the pixels of a PNG within a box that lie near a colour, decoded by the browser itself.
async function pixelsNear(png, box, rgb, tolerance = 40) {
  const probe = await context.newPage();
  try {
    return await probe.evaluate(async ({ data, box, rgb, tolerance }) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const g = canvas.getContext("2d");
      g.drawImage(image, 0, 0);
      const { data: px } = g.getImageData(box.x, box.y, box.width, box.height);
      let near = 0;
      for (let i = 0; i < px.length; i += 4) {
        if (Math.abs(px[i] - rgb[0]) + Math.abs(px[i + 1] - rgb[1]) + Math.abs(px[i + 2] - rgb[2]) <= tolerance) near++;
      }
      return near;
    }, { data: png.toString("base64"), box, rgb, tolerance });
  } finally {
    await probe.close();
  }
}

const first = startProgram("first-run", SCRIPT, 0);
let port = 0;

test("the page shows what the finder shows, within one refresh, and plays its pitch", async () => {
  const { url, port: served } = await first.url;
  port = served;
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.sequence !== undefined);
  await page.click("label.switch");
  const seen = new Set();
  let sequence = "";
  let checked = 0;
  let glided = 0;
  for (;;) {
    const before = readCsv(first.dir);
    let sample;
    try {
      sample = await nextSample(sequence);
    } catch {
      break; // the run is over: no more readings
    }
    sequence = sample.sequence;
    const rows = readCsv(first.dir);
    const index = rows.findIndex((r) => Number(r.time_ms) === sample.timeMs);
    assert.ok(index >= 0, `the page's reading at ${sample.timeMs} ms is a row of the CSV`);
    const row = rows[index];
    const newestBefore = Number(before[before.length - 1].time_ms);
    assert.ok(sample.timeMs >= newestBefore - REFRESH_MS,
      `the page shows ${sample.timeMs} ms while the finder had ${newestBefore} ms`);
    assert.equal(sample.text, row.snr_num, `SNR text at ${row.time_ms} ms`);
    assert.equal(sample.lock, row.lock === "1", `lock at ${row.time_ms} ms`);
    const allowed = bandsOf(rows.slice(0, index + 1))[index];
    assert.ok(allowed.has(sample.band),
      `band ${sample.band} at ${row.time_ms} ms (${row.snr_num}), the finder's is one of ${[...allowed]}`);
    assert.deepEqual(sample.colour, sample.shade, `the page's shade of the finder's ${sample.band}`);
    const pitch = Number(row.snr_sound) * HZ_PER_STEP;
    assert.equal(sample.targetHz, pitch, `the tone's pitch at ${row.time_ms} ms`);
    assert.equal(Number(row.pitch_hz), pitch);
    assert.equal(sample.gainTarget > 0, pitch > 0, "silent exactly when the finder's tone is");
    assert.equal(sample.context, "running", "the Sound switch started the audio");
    if (pitch > 0 && Math.abs(sample.oscillatorHz - pitch) < 0.5) glided++;
    seen.add(sample.band);
    checked++;
    if (sample.band === "green" && seen.has("magenta") && !seen.has("shot")) {
      // Back on the satellite after the blinking: the phone-sized picture.
      seen.add("shot");
      await page.waitForTimeout(600);
      const png = await page.screenshot({ path: join(out, "finder-phone.png") });
      const bar = await page.locator("#snr-bar").boundingBox();
      const chart = await page.locator("#chart").boundingBox();
      const whole = (b) => ({ x: Math.round(b.x), y: Math.round(b.y), width: Math.round(b.width), height: Math.round(b.height) });
      const shades = await page.evaluate(() => ["--green", "--trace"].map((name) => {
        const hex = getComputedStyle(document.documentElement).getPropertyValue(name).trim();
        return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
      }));
      const barGreen = await pixelsNear(png, whole(bar), shades[0]);
      assert.ok(barGreen > 0.3 * bar.width * bar.height, `the bar is green (${barGreen} pixels)`);
      const trace = await pixelsNear(png, whole(chart), shades[1]);
      assert.ok(trace > 300, `the chart has its trace (${trace} pixels)`);
      sequence = "";
    }
  }
  assert.equal(await first.ended, 0, first.stderr());
  assert.ok(checked >= 40, `${checked} readings compared`);
  for (const band of ["green", "yellow", "red", "magenta"]) assert.ok(seen.has(band), `saw ${band}`);
  assert.ok(seen.has("shot"), "the screenshot was taken");
  assert.ok(glided > checked / 2, `the oscillator reached the pitch (${glided} of ${checked})`);
  assert.deepEqual(pageErrors, []);
});

test("the page reconnects by itself when the program comes back", async () => {
  assert.ok(port > 0);
  await page.waitForFunction(() => document.getElementById("link").dataset.state !== "live",
    null, { timeout: 5000 });
  const lastTime = await page.evaluate(() => Number(document.body.dataset.timeMs));
  const second = startProgram("second-run", SECOND_SCRIPT, port);
  await second.url;
  // The new run counts its time from zero again.
  await page.waitForFunction((last) => Number(document.body.dataset.timeMs) < last &&
    document.getElementById("link").dataset.state === "live", lastTime, { timeout: 10000 });
  const sample = await nextSample(await page.evaluate(() => document.body.dataset.sequence));
  const rows = readCsv(second.dir);
  const row = rows.find((r) => Number(r.time_ms) === sample.timeMs);
  assert.ok(row, "the reading is the new run's");
  assert.equal(sample.text, row.snr_num);
  // The chart holds the new run's minute only, the newest at "now".
  const times = await page.evaluate(() => window.finderChart.times);
  assert.ok(times.length > 0 && times.length <= rows.length + 1, `${times.length} points`);
  assert.ok(times[0] <= times[times.length - 1] && times[times.length - 1] === sample.timeMs);
  assert.ok(times.every((t) => t <= Number(rows[rows.length - 1].time_ms)), "no point of the old run");
  second.child.kill("SIGTERM");
  await second.ended;
});

// What the page shows of its staleness, the tone and the link.
function staleState() {
  return page.evaluate(() => {
    const snr = document.getElementById("snr");
    const probe = document.createElement("span");
    probe.style.color = "var(--greyed)";
    document.body.append(probe);
    const grey = getComputedStyle(probe).color;
    probe.remove();
    return {
      ...window.finderStale,
      overlay: !document.getElementById("stale").hidden,
      greyed: getComputedStyle(snr).color === grey &&
        [...document.querySelectorAll(".box")].every((b) => b.hidden || getComputedStyle(b).color === grey),
      gainTarget: window.finderTone.gainTarget,
      gainValue: window.finderTone.gainValue,
      link: document.getElementById("link").dataset.state,
      linkText: document.getElementById("link").textContent,
    };
  });
}

test("the page greys the reading and mutes the tone a second after the last, and recovers", async () => {
  const timings = {};
  const script = "dish 0 0\nwait 30000\n";
  const run = startProgram("stale-run", script, 0);
  const { url, port: stalePort } = await run.url;
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.sequence !== undefined);
  await page.click("label.switch");
  const playing = () => page.waitForFunction(() => window.finderTone.gainTarget > 0 &&
    document.getElementById("link").dataset.state === "live" && !window.finderStale.stale, null, { timeout: 10000 });
  await playing();
  await page.waitForTimeout(600);

  // Each way of losing the readings: the stale page within a second of the last reading.
  const goesStale = async (what, lose) => {
    const lostAt = Date.now();
    lose();
    await page.waitForFunction(() => window.finderStale.stale, null, { timeout: 5000 });
    await page.waitForTimeout(150); // the tone's level falls with a time constant of 20 ms
    const s = await staleState();
    const sinceReading = s.staleSinceWallMs - s.lastReadingWallMs;
    const sinceLoss = s.staleSinceWallMs - lostAt;
    timings[what] = { readingToStaleMs: sinceReading, lossToStaleMs: sinceLoss };
    assert.ok(sinceReading >= STALE_MS - 5 && sinceReading <= STALE_MS + 250,
      `${what}: stale ${sinceReading} ms after the last reading`);
    assert.ok(sinceLoss <= STALE_MS + 250, `${what}: stale ${sinceLoss} ms after the loss`);
    assert.ok(s.overlay, `${what}: says so over the reading`);
    assert.ok(s.greyed, `${what}: the SNR and the boxes greyed`);
    assert.equal(s.gainTarget, 0, `${what}: the tone is muted`);
    assert.ok(s.gainValue < 0.002, `${what}: the tone's level is ${s.gainValue}`);
    assert.notEqual(s.link, "live", `${what}: the link is not called live`);
    return s;
  };
  const recovers = async (what, back) => {
    const backAt = Date.now();
    await back();
    await playing();
    const s = await staleState();
    timings[what] = { backToLiveMs: s.liveAgainWallMs - backAt };
    assert.ok(!s.overlay && !s.greyed, `${what}: the reading is live again`);
  };

  // Stopped: the connection stays open and nothing comes (a frozen stream).
  const frozen = await goesStale("stopped", () => run.child.kill("SIGSTOP"));
  assert.match(frozen.linkText, /^no reading \d+ s$/);
  await recovers("continued", async () => run.child.kill("SIGCONT"));
  // Killed: the connection drops.
  await goesStale("killed", () => run.child.kill("SIGKILL"));
  await run.ended;
  let again = null;
  await recovers("started again", async () => {
    again = startProgram("stale-run-again", script, stalePort);
    await again.url;
  });
  again.child.kill("SIGTERM");
  await again.ended;
  writeFileSync(join(out, "stale-timings.json"), JSON.stringify(timings, null, 2) + "\n");
  console.log(JSON.stringify(timings));
  assert.deepEqual(pageErrors, []);
});
