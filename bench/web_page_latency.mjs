// The delay from a refresh of the finder to the page showing it, in Debian's chromium (headless,
// driven by the browser test's playwright-core): the page notes, at the first animation frame
// after it has put a reading up, how long ago the program published it (both clocks are this
// machine's wall clock).
//
//   node bench/web_page_latency.mjs URL SECONDS [JSON]
//
// Needs `npm ci` in tests/browser first. Prints median, p99 and worst; writes them to JSON too.
import { writeFileSync } from "node:fs";
import { launchChromium } from "../tests/browser/chromium_launch.mjs";

const [url, secondsText, json] = process.argv.slice(2);
const seconds = Number(secondsText);
if (!url?.startsWith("http://127.0.0.1:") || !(seconds > 0 && seconds <= 600)) {
  console.error("usage: node bench/web_page_latency.mjs http://127.0.0.1:PORT/ SECONDS [JSON]");
  process.exit(2);
}
const browser = await launchChromium({ width: 390, height: 844 });
const { context } = browser;
try {
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(url);
  await page.waitForFunction(() => window.finderLatencyMs && window.finderLatencyMs.length > 0);
  // The reading put up on connecting was published before the page came: not timed.
  await page.evaluate(() => window.finderLatencyMs.splice(0));
  await page.waitForTimeout(seconds * 1000);
  const delays = (await page.evaluate(() => window.finderLatencyMs.slice())).sort((a, b) => a - b);
  const at = (p) => delays[Math.min(delays.length - 1, Math.floor(p * delays.length))];
  const figures = { readings: delays.length, median: at(0.5), p99: at(0.99), worst: delays[delays.length - 1] };
  console.log(`web_page_latency: ${figures.readings} readings in ${seconds} s\n` +
    `  refresh to page updated      median ${figures.median.toFixed(2)} ms, ` +
    `p99 ${figures.p99.toFixed(2)} ms, worst ${figures.worst.toFixed(2)} ms`);
  if (json) writeFileSync(json, JSON.stringify({ page_delay_ms: figures }, null, 2) + "\n");
  if (delays.length === 0) process.exitCode = 1;
} finally {
  await browser.close();
}
