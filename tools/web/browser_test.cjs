// The browser test: the page in headless Chromium (Debian's, software WebGL),
// served on 127.0.0.1. It sees the menu drawn, plays level 0 with the
// developer key L, reloads the page and finds the reward and the next level
// kept, with no console error on the way; also that the canvas follows the
// window, a real key press reaches the game, and an unreadable store is moved aside.
//
//   node browser_test.cjs SITE_DIR SERVE_PY [--measure]
// --measure also plays the busiest mission with the bot and prints the page's
// median logic and drawing time a frame.
"use strict";
const { chromium } = require("playwright-core");
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");

const [site, servePy, ...rest] = process.argv.slice(2);
const measure = rest.includes("--measure");
const scriptTimeoutMs = 180000;

function fail(message) {
  console.error("browser test: FAILED: " + message);
  process.exitCode = 1;
  throw new Error(message);
}

// PNG (8-bit RGB or RGBA, not interlaced: what Chromium writes) to RGBA pixels.
function decodePng(buffer) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString("ascii", pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) fail("unexpected PNG form");
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) fail("unexpected PNG colour type " + body[9]);
    } else if (type === "IDAT") data.push(body);
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; ++x) {
      out[(y * width + x) * 4] = line[x * channels];
      out[(y * width + x) * 4 + 1] = line[x * channels + 1];
      out[(y * width + x) * 4 + 2] = line[x * channels + 2];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, pixels: out };
}

// The menu: the dark panel of the level list (or the daily popup over it)
// across the middle, its white titles, and the city around it.
function checkMenuPicture(png) {
  const { width, height, pixels } = decodePng(png);
  const colours = new Set();
  let white = 0, dark = 0, panel = 0;
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 4, r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
      colours.add((r << 16) | (g << 8) | b);
      const middle = x > width * 0.2 && x < width * 0.8 && y > height * 0.1 && y < height * 0.9;
      if (!middle) continue;
      ++panel;
      if (r > 220 && g > 220 && b > 220) ++white;
      if (r < 80 && g < 80 && b < 100) ++dark;
    }
  const stats = { width, height, colours: colours.size, white, darkShare: +(dark / panel).toFixed(3) };
  console.log("browser test: menu picture " + JSON.stringify(stats));
  if (colours.size < 32) fail("the menu picture has only " + colours.size + " colours: nothing drawn");
  if (white < 1000) fail("the menu picture shows no titles (" + white + " white pixels in the middle)");
  if (dark / panel < 0.4) fail("the menu picture has no dark panel in the middle");
}

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [servePy, site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
    server.stdout.once("data", (line) => resolve({ server, address: String(line).trim() }));
    server.once("exit", (code) => reject(new Error("the server stopped: " + code)));
  });
}

async function main() {
  const { server, address } = await serve();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vantoro-chromium-"));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    viewport: { width: 1280, height: 720 },
    // Software WebGL 2 (SwiftShader), whatever the machine has.
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--no-sandbox"],
  });
  const errors = [];
  const page = browser.pages()[0] || (await browser.newPage());
  page.on("console", (m) => {
    if (process.env.VANTORO_WEB_VERBOSE) console.log("  page: " + m.text());
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(String(e)));

  async function play(script, what) {
    const started = Date.now();
    await page.goto(address + "?script=scripts/" + script);
    await page.waitForFunction(() => window.vantoroResult !== null, null, { timeout: scriptTimeoutMs, polling: 200 });
    const result = await page.evaluate(() => window.vantoroResult);
    console.log(`browser test: ${what}: exit ${result.exitCode} in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    if (result.exitCode !== 0) fail(what + ": " + result.failure);
  }

  try {
    await play("menu.txt", "the menu after the loading screen");
    const menu = await page.screenshot();
    if (process.env.VANTORO_WEB_SHOTS) fs.writeFileSync(path.join(process.env.VANTORO_WEB_SHOTS, "menu.png"), menu);
    checkMenuPicture(menu);
    await play("play_level0.txt", "level 0 won with the developer key L");
    await page.evaluate(() => window.vantoroPersisted());
    // A fresh load of the page (new wasm instance, the store read back from
    // IndexedDB), then a reload of that address: both find what level 0 kept.
    await play("after_reload.txt", "a new visit: TotalCoins 5000 and level 1 unlocked");
    await page.reload();
    await page.waitForFunction(() => window.vantoroResult !== null, null, { timeout: scriptTimeoutMs, polling: 200 });
    const again = await page.evaluate(() => window.vantoroResult);
    console.log("browser test: after a reload: exit " + again.exitCode);
    if (again.exitCode !== 0) fail("after a reload: " + again.failure);
    // The canvas follows the window into portrait, and the game's screen with it.
    await page.setViewportSize({ width: 540, height: 960 });
    await page.evaluate(() => window.vantoroScript("frames 3\n"));
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    if (size[0] !== 540 || size[1] !== 960) fail("the canvas did not follow the window: " + size.join(" x "));
    await page.setViewportSize({ width: 1280, height: 720 });
    // A real key press (the browser's keyboard event, not the script's key):
    // level 1 is unlocked now, and L wins it too.
    const started = await page.evaluate(() => window.vantoroScript("tap Canvas/MenuPage/Levels/Strip 1/Play\nwait 3\n"));
    if (started.exitCode !== 0) fail("level 1 did not start: " + started.failure);
    await page.keyboard.down("l");
    await page.waitForTimeout(300);
    await page.keyboard.up("l");
    const won = await page.evaluate(() => window.vantoroScript("frames 2\nexpect active Canvas/GameOverPage true\nexpect store LU2 100\n"));
    if (won.exitCode !== 0) fail("the keyboard's L did not win level 1: " + won.failure);
    console.log("browser test: the canvas followed the window; the keyboard's L won level 1");
    // A settings file the store cannot read is moved aside and the game starts fresh.
    await page.evaluate(() => {
      Module.FS.writeFile("/data/settings.db", "this is not a database");
      for (const companion of ["-wal", "-shm", "-journal"])
        if (Module.FS.analyzePath("/data/settings.db" + companion).exists) Module.FS.unlink("/data/settings.db" + companion);
      Module.vantoroPersist();
    });
    await page.evaluate(() => window.vantoroPersisted());
    await page.goto(address);
    await page.waitForFunction(() => window.vantoroReady, null, { timeout: scriptTimeoutMs, polling: 200 });
    const files = await page.evaluate(() => Module.FS.readdir("/data"));
    if (!files.includes("settings.db.unreadable-1")) fail("the unreadable store was not moved aside: " + files.join(" "));
    const fresh = await page.evaluate(() => window.vantoroScript("frames 2\nexpect nostore TotalCoins\n"));
    if (fresh.exitCode !== 0) fail("after an unreadable store: " + fresh.failure);
    console.log("browser test: an unreadable store was moved aside (" + files.filter((f) => f.includes("unreadable")).join(", ") + ")");
    if (measure) {
      await play("busiest.txt", "the busiest mission, played by the bot");
      await page.evaluate(() => window.vantoroStats());  // from here on
      const result = await page.evaluate(() => window.vantoroScript("wait 10"));
      if (result.exitCode !== 0) fail("the busiest mission: " + result.failure);
      const stats = await page.evaluate(() => window.vantoroStats());
      console.log("browser test: busiest mission, 10 s of play: " + JSON.stringify(stats));
    }
    if (errors.length) fail("console errors:\n  " + errors.join("\n  "));
    console.log("browser test: passed");
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  if (!process.exitCode) console.error("browser test: FAILED: " + (e && e.stack ? e.stack : e));
  process.exitCode = 1;
});
