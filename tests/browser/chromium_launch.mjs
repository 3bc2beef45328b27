// Debian's chromium, headless, as the page's tests and bench/web_page_latency.mjs drive it
// through playwright-core: a persistent context on a profile of its own, which goes with it.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

// The browser at `viewport` ({ width, height }), `extra` added to the context's options.
// Returns { context, close }: close() ends the browser and removes its profile.
export async function launchChromium(viewport, extra = {}) {
  const profileDir = mkdtempSync(join(tmpdir(), "vevovuvado-chromium-"));
  const removeProfile = () => rmSync(profileDir, { recursive: true, force: true });
  let context;
  try {
    context = await chromium.launchPersistentContext(profileDir, {
      executablePath: "/usr/bin/chromium",
      headless: true,
      // Nothing of the browser's own reaches the network, and no first-run pages.
      args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync"],
      viewport,
      ...extra,
    });
  } catch (error) {
    removeProfile();
    throw error;
  }
  return {
    context,
    async close() {
      await context.close();
      removeProfile();
    },
  };
}
