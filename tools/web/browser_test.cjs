// The browser test: the page in headless Chromium (Debian's, software WebGL),
// served on 127.0.0.1. It sees the menu drawn, plays level 0 with the
// developer key L, reloads the page and finds the reward and the next level
// kept, with no console error on the way; also that the canvas follows the
// window, a real key press reaches the game, an unreadable store is moved aside,
// and a second tab on the same storage waits for the first.
// At two window sizes a click shorter than a frame starts a mission and a drag
// on the on-screen stick walks the hero, by mouse and by touch. Then a phone
// (Chromium's mobile emulation, 412 x 915 at a pixel ratio of 2.625, touch):
// portrait shows the rotate card, landscape plays; Play is tapped, one finger
// holds the stick while others tap fire and a power; the back button pauses; a
// hidden page stays paused; the manifest and the offline copy are valid, and
// the page reloads and plays with its server gone.
//
//   node browser_test.cjs SITE_DIR SERVE_PY [--measure]
// --measure also plays the busiest mission with the bot on the phone and prints
// the page's median logic and drawing time a frame. VANTORO_WEB_SHOTS=DIR keeps
// the screenshots (menu, phone portrait and landscape); VANTORO_WEB_ONLY=sizes
// or =phone runs that case alone.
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
    server.stdout.once("data", (line) => resolve({ server, address: String(line).trim().split("\n")[0] }));
    server.once("exit", (code) => reject(new Error("the server stopped: " + code)));
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const shots = process.env.VANTORO_WEB_SHOTS;
const launchArgs = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--no-sandbox"];

// What a test does with one page: its console, scripts, the game's objects and fingers.
function driver(page, errors) {
  const lines = [];
  page.on("console", (m) => {
    lines.push(m.text());
    if (process.env.VANTORO_WEB_VERBOSE) console.log("  page: " + m.text());
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  let cdp = null;
  const d = {
    lines,
    async script(text, what) {
      const result = await page.evaluate((t) => window.vantoroScript(t), text);
      if (result.exitCode !== 0) fail((what || text.trim().split("\n").pop()) + ": " + result.failure);
      return result;
    },
    // The printout of `dump object TARGET`.
    async dump(target) {
      const from = lines.length;
      await d.script("dump object " + target + "\n");
      // The console's lines may come after the script's answer: up to its "passed" line.
      for (let i = 0; i < 100 && !lines.slice(from).some((l) => l === "vantoro: script passed"); ++i) await sleep(20);
      return lines.slice(from).join("\n");
    },
    async heroAt() {
      const text = await d.dump("FullPlayer");
      const m = /object FullPlayer \[on\] at \(([-\d.e]+), ([-\d.e]+), ([-\d.e]+)\)/i.exec(text);
      if (!m) fail("no position of the hero in:\n" + text);
      return [+m[1], +m[2], +m[3]];
    },
    async rounds() {
      const m = /Text\.text = (\d+)/.exec(await d.dump("Canvas/HUD/Ammo"));
      if (!m) fail("the display shows no ammunition");
      return +m[1];
    },
    // The centre and size of an active interface object, in CSS pixels (null when there is none).
    async rectOrNull(path) {
      const json = await page.evaluate((p) => Module.ccall("vantoro_screen_rect", "string", ["string"], [p]), path);
      if (!json) return null;
      const r = JSON.parse(json);
      return { x: r.x + r.width / 2, y: r.y + r.height / 2, width: r.width, height: r.height };
    },
    async rect(path) {
      const r = await d.rectOrNull(path);
      if (!r) fail("no active " + path + " on the screen");
      return r;
    },
    // A click whose press and release both fall between two animation frames.
    async quickClick(at) {
      await page.mouse.move(at.x, at.y);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
      await page.mouse.down();
      await page.mouse.up();
    },
    // Real touch events (the DevTools protocol's): `points` are the fingers down after the event.
    async touch(type, points) {
      if (!cdp) cdp = await page.context().newCDPSession(page);
      await cdp.send("Input.dispatchTouchEvent", {
        type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
      });
    },
    async cdp() {
      if (!cdp) cdp = await page.context().newCDPSession(page);
      return cdp;
    },
  };
  return d;
}

const distance = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);

// At each size: a click whose press and release fall in one frame starts the mission, and a
// drag on the stick walks the hero, by the mouse and by a finger.
async function sizesCase(page, d, address) {
  const cdp = await d.cdp();
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  for (const [width, height] of [[1280, 720], [915, 412]]) {
    const at = width + "x" + height;
    await page.setViewportSize({ width, height });
    await page.goto(address);
    await page.waitForFunction(() => window.vantoroReady, null, { timeout: scriptTimeoutMs, polling: 200 });
    await d.script("wait 5\nexpect active LoadingCanvas false\n", at + ": the menu");
    // The day's popup over the list, on a first visit of the day: its close button, clicked as quickly.
    const close = await d.rectOrNull("Canvas/DailyMissionsPopup/Panel/CloseButton");
    if (close) {
      await d.quickClick(close);
      await d.script("frames 3\n");
      if (await d.rectOrNull("Canvas/DailyMissionsPopup/Panel/CloseButton"))
        fail(at + ": a click shorter than a frame did not close the daily popup");
    }
    await d.quickClick(await d.rect("Canvas/MenuPage/Levels/Strip 0/Play"));
    await d.script("wait 3\nexpect active Canvas/HUD true\n",
                   at + ": a click shorter than a frame on Play");
    for (const by of ["mouse", "touch"]) {
      const stick = await d.rect("Canvas/HUD/Joystick");
      const from = await d.heroAt();
      const reach = stick.height * 0.4;
      if (by === "mouse") {
        await page.mouse.move(stick.x, stick.y);
        await page.mouse.down();
        for (let i = 1; i <= 5; ++i) await page.mouse.move(stick.x, stick.y - (reach * i) / 5);
        await sleep(1500);
        await page.mouse.up();
      } else {
        await d.touch("touchStart", [{ id: 1, x: stick.x, y: stick.y }]);
        for (let i = 1; i <= 5; ++i) await d.touch("touchMove", [{ id: 1, x: stick.x, y: stick.y - (reach * i) / 5 }]);
        await sleep(1500);
        await d.touch("touchEnd", []);
      }
      const to = await d.heroAt();
      console.log(`browser test: ${at}: a ${by} drag on the stick walked the hero ${distance(from, to).toFixed(2)} m`);
      if (distance(from, to) < 1) fail(`${at}: a ${by} drag on the stick moved the hero only ${distance(from, to).toFixed(2)} m`);
    }
  }
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: false });
  await page.setViewportSize({ width: 1280, height: 720 });
}

// A second tab of the same browser profile while the first plays: it says so
// and leaves the store alone; the first plays on with everything kept; once
// the first is gone the second starts on that store.
async function secondTabCase(browser, page, address) {
  const second = await browser.newPage();
  try {
    await second.goto(address);
    await second.waitForFunction(() => window.vantoroBlocked, null, { timeout: 30000, polling: 100 });
    const seen = await second.evaluate(() => ({ status: document.getElementById("status").textContent,
                                                 ready: window.vantoroReady, data: Module.FS.readdir("/data") }));
    if (!/already open in another tab/.test(seen.status)) fail("the second tab says: " + seen.status);
    if (seen.ready || seen.data.length !== 2) fail("the second tab opened the store: " + seen.data.join(" "));
    const kept = await page.evaluate(() => window.vantoroScript("frames 2\nexpect store TotalCoins 5000\n"));
    if (kept.exitCode !== 0) fail("the first tab, beside a second: " + kept.failure);
    await page.evaluate(() => window.vantoroPersisted());
    await page.goto("about:blank");
    await second.waitForFunction(() => window.vantoroReady, null, { timeout: scriptTimeoutMs, polling: 200 });
    const found = await second.evaluate(() => window.vantoroScript("frames 2\nexpect store TotalCoins 5000\n"));
    if (found.exitCode !== 0) fail("the second tab, once the first was gone: " + found.failure);
    console.log("browser test: a second tab waited (\"" + seen.status + "\") and started on the store once the first was gone");
  } finally {
    await second.close();
  }
  await page.goto(address);
  await page.waitForFunction(() => window.vantoroReady, null, { timeout: scriptTimeoutMs, polling: 200 });
}

// PNG width and height from its header.
function pngSize(buffer) {
  if (buffer.length < 24 || buffer.toString("ascii", 12, 16) !== "IHDR") return null;
  return [buffer.readUInt32BE(16), buffer.readUInt32BE(20)];
}

// A phone: mobile emulation with touch, portrait then landscape.
async function phoneCase() {
  const { server, address } = await serve();
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
                                          args: launchArgs });
  const errors = [];
  try {
    const context = await browser.newContext({
      viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
      userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
                 "Chrome/126.0.0.0 Mobile Safari/537.36",
    });
    const page = await context.newPage();
    const d = driver(page, errors);
    // The first visit's transfer: what came over the network, compressed as the server sent it.
    const cdp = await d.cdp();
    await cdp.send("Network.enable");
    const transferred = new Map();
    const urls = new Map();
    cdp.on("Network.responseReceived", (e) => urls.set(e.requestId, new URL(e.response.url).pathname));
    cdp.on("Network.loadingFinished", (e) => transferred.set(e.requestId, e.encodedDataLength));
    await page.goto(address);
    await page.waitForFunction(() => window.vantoroReady, null, { timeout: scriptTimeoutMs, polling: 200 });
    const first = {};
    for (const [id, bytes] of transferred) {
      const name = urls.get(id) || "?";
      if (/\/(index\.(html|js|wasm))?$/.test(name)) first[name === "/" ? "/index.html" : name] = bytes;
    }
    const total = Object.values(first).reduce((a, b) => a + b, 0);
    console.log("browser test: phone: first visit transferred " + JSON.stringify(first) + ", " +
                (total / 1048576).toFixed(2) + " MiB in all");

    // Portrait: the canvas at the device's pixels (capped), and the card asking to turn the phone.
    const portrait = await page.evaluate(() => ({
      dpr: devicePixelRatio, ratio: vantoroPage.pixelRatio, canvas: [Module.canvas.width, Module.canvas.height],
      css: [innerWidth, innerHeight], rotate: getComputedStyle(document.getElementById("rotate")).display,
    }));
    console.log("browser test: phone portrait: " + JSON.stringify(portrait));
    if (portrait.rotate !== "flex") fail("portrait shows no rotate card");
    if (portrait.ratio <= 1 || portrait.canvas[0] !== Math.round(portrait.css[0] * portrait.ratio))
      fail("the canvas is not at the device's pixels: " + JSON.stringify(portrait));
    if (shots) fs.writeFileSync(path.join(shots, "phone-portrait.png"), await page.screenshot());

    // Landscape: the card goes, the game plays.
    await page.setViewportSize({ width: 915, height: 412 });
    await page.waitForFunction(() => Module.canvas.width > Module.canvas.height, null, { timeout: 10000 });
    const landscape = await page.evaluate(() => ({
      ratio: vantoroPage.pixelRatio, canvas: [Module.canvas.width, Module.canvas.height],
      rotate: getComputedStyle(document.getElementById("rotate")).display,
    }));
    console.log("browser test: phone landscape: " + JSON.stringify(landscape));
    if (landscape.rotate !== "none") fail("landscape still shows the rotate card");
    await d.script("wait 5\nexpect active LoadingCanvas false\n", "phone: the menu");
    if (shots) fs.writeFileSync(path.join(shots, "phone-landscape-menu.png"), await page.screenshot());

    // The day's popup closed and Play tapped, by a finger.
    const close = await d.rectOrNull("Canvas/DailyMissionsPopup/Panel/CloseButton");
    if (close) {
      await d.touch("touchStart", [{ id: 1, x: close.x, y: close.y }]);
      await d.touch("touchEnd", []);
      await d.script("frames 3\n");
      if (await d.rectOrNull("Canvas/DailyMissionsPopup/Panel/CloseButton")) fail("phone: a tap did not close the daily popup");
    }
    const play = await d.rect("Canvas/MenuPage/Levels/Strip 0/Play");
    await d.touch("touchStart", [{ id: 1, x: play.x, y: play.y }]);
    await d.touch("touchEnd", []);
    await d.script("wait 3\nexpect active Canvas/HUD true\n",
                   "phone: Play tapped");
    // One finger holds the stick forward while a second taps fire and a third a power.
    const stick = await d.rect("Canvas/HUD/Joystick"), fire = await d.rect("Canvas/HUD/Fire");
    const power = await d.rect("Canvas/HUD/FireStorm");
    const from = await d.heroAt(), roundsBefore = await d.rounds();
    const thumb = { id: 1, x: stick.x, y: stick.y };
    await d.touch("touchStart", [thumb]);
    for (let i = 1; i <= 4; ++i) await d.touch("touchMove", [{ ...thumb, y: stick.y - (stick.height * 0.4 * i) / 4 }]);
    const held = { ...thumb, y: stick.y - stick.height * 0.4 };
    await sleep(400);
    await d.touch("touchStart", [held, { id: 2, x: fire.x, y: fire.y }]);
    await sleep(700);
    await d.touch("touchMove", [held]);  // the second finger lifts
    await d.touch("touchStart", [held, { id: 3, x: power.x, y: power.y }]);
    await sleep(80);
    await d.touch("touchMove", [held]);
    await sleep(900);
    if (shots) fs.writeFileSync(path.join(shots, "phone-landscape-mission.png"), await page.screenshot());
    await d.touch("touchEnd", []);
    const to = await d.heroAt(), roundsAfter = await d.rounds();
    console.log(`browser test: phone: the thumb walked the hero ${distance(from, to).toFixed(2)} m, ` +
                `fire took the rounds from ${roundsBefore} to ${roundsAfter}`);
    if (distance(from, to) < 1) fail("phone: the thumb on the stick moved the hero only " + distance(from, to).toFixed(2) + " m");
    if (!(roundsAfter < roundsBefore)) fail(`phone: fire held by a second finger shot nothing (${roundsBefore} -> ${roundsAfter})`);
    await d.script("expect count FireStorm 1\n", "phone: the power's hazard");

    // The back button is the back key: the mission pauses, a second press resumes it, and the page stays.
    const url = page.url();
    await page.evaluate(() => history.back());
    await d.script("frames 3\nexpect active Canvas/PausePage true\nexpect timescale 0\n", "phone: back pauses");
    await page.evaluate(() => history.back());
    await d.script("frames 3\nexpect active Canvas/PausePage false\nexpect timescale 1\n", "phone: back again resumes");
    if (page.url() !== url || !(await page.evaluate(() => window.vantoroReady))) fail("the back button left the page");

    // Hidden for 5 s: the loop stops, and the mission is found on its pause page.
    const other = await context.newPage();
    await other.bringToFront();
    let hidden = await page.evaluate(() => document.visibilityState);
    let how = "another tab in front";
    if (hidden !== "hidden") {
      // Headless Chromium may keep every tab visible: the page hears what a phone would say.
      how = "a visibility change the page was told of";
      await page.evaluate(() => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
        document.dispatchEvent(new Event("visibilitychange"));
      });
    }
    await page.evaluate(() => window.vantoroStats());
    await sleep(5000);
    const away = await page.evaluate(() => window.vantoroStats());
    if (how.startsWith("a visibility")) {
      await page.evaluate(() => {
        delete document.hidden;
        delete document.visibilityState;
        document.dispatchEvent(new Event("visibilitychange"));
      });
    }
    await page.bringToFront();
    await other.close();
    console.log(`browser test: phone: hidden 5 s (${how}): ${away.frames} frames ran meanwhile`);
    if (away.frames > 2) fail("a hidden page kept playing: " + away.frames + " frames");
    await d.script("frames 3\nexpect active Canvas/PausePage true\nexpect timescale 0\n", "phone: back from hidden");

    // Installable: the manifest and its icons.
    const manifest = await page.evaluate(() => fetch("manifest.webmanifest").then((r) => r.json()));
    if (manifest.display !== "fullscreen" || manifest.orientation !== "landscape" || !manifest.name ||
        !manifest.start_url || !manifest.theme_color) fail("the manifest lacks what a phone installs: " + JSON.stringify(manifest));
    for (const want of ["192x192", "512x512"])
      for (const purpose of ["any", "maskable"])
        if (!manifest.icons.some((i) => i.sizes === want && i.purpose === purpose)) fail(`no ${purpose} icon of ${want}`);
    for (const icon of manifest.icons) {
      const bytes = Buffer.from(await page.evaluate((src) => fetch(src).then((r) => r.arrayBuffer())
        .then((b) => Array.from(new Uint8Array(b))), icon.src));
      const size = pngSize(bytes);
      if (!size || size.join("x") !== icon.sizes) fail(`${icon.src} is not a ${icon.sizes} PNG`);
    }
    // Offline: the page is served from this build's copy...
    const version = await page.evaluate(() => Promise.race([window.vantoroOffline(),
      new Promise((r) => setTimeout(() => r(null), 20000))]));
    if (!version) fail("the page has no offline copy");
    const cached = await page.evaluate(async (v) => {
      const names = await caches.keys();
      const cache = await caches.open("vantoro-" + v);
      return { names, files: (await cache.keys()).map((r) => new URL(r.url).pathname) };
    }, version);
    for (const f of ["/", "/index.html", "/index.js", "/index.wasm", "/manifest.webmanifest"])
      if (!cached.files.includes(f)) fail("the offline copy lacks " + f);
    if (cached.names.length !== 1) fail("more than one build's copy: " + cached.names.join(" "));
    // ...so with its server gone it reloads and plays.
    server.kill();
    await new Promise((r) => server.once("exit", r));
    const served = [];
    page.on("response", (r) => served.push([new URL(r.url()).pathname, r.fromServiceWorker()]));
    await page.reload();
    await page.waitForFunction(() => window.vantoroReady, null, { timeout: scriptTimeoutMs, polling: 200 });
    const notFromCopy = served.filter(([p, sw]) => /\/(index\.(js|wasm|html))?$/.test(p) && !sw);
    if (notFromCopy.length) fail("offline, these did not come from the copy: " + JSON.stringify(notFromCopy));
    await d.script("wait 5\ntap Canvas/MenuPage/Levels/Strip 0/Play\nwait 3\nkey L\n" +
                   "expect active Canvas/GameOverPage true\nexpect store LU1 100\n", "phone: offline, level 0 won");
    console.log(`browser test: phone: offline copy ${version} (${cached.files.length} files); with the server gone ` +
                `the page reloaded from it (${served.length} answers, all from the copy) and level 0 was won`);
    if (measure) {
      await page.reload();
      await page.waitForFunction(() => window.vantoroReady, null, { timeout: scriptTimeoutMs, polling: 200 });
      const busiest = fs.readFileSync(path.join(site, "scripts", "busiest.txt"), "utf8");
      await d.script(busiest, "the busiest mission");
      await page.evaluate(() => window.vantoroStats());
      await d.script("wait 10\n", "the busiest mission");
      const stats = await page.evaluate(() => window.vantoroStats());
      console.log("browser test: phone: busiest mission, 10 s of play: " + JSON.stringify(stats));
    }
    if (errors.length) fail("phone: console errors:\n  " + errors.join("\n  "));
  } finally {
    await browser.close();
    server.kill();
  }
}

async function main() {
  const { server, address } = await serve();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vantoro-chromium-"));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    viewport: { width: 1280, height: 720 },
    // Software WebGL 2 (SwiftShader), whatever the machine has.
    args: launchArgs,
  });
  const errors = [];
  const page = browser.pages()[0] || (await browser.newPage());
  const d = driver(page, errors);

  async function play(script, what) {
    const started = Date.now();
    await page.goto(address + "?script=scripts/" + script);
    await page.waitForFunction(() => window.vantoroResult !== null, null, { timeout: scriptTimeoutMs, polling: 200 });
    const result = await page.evaluate(() => window.vantoroResult);
    console.log(`browser test: ${what}: exit ${result.exitCode} in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    if (result.exitCode !== 0) fail(what + ": " + result.failure);
  }

  const only = process.env.VANTORO_WEB_ONLY;  // "sizes" or "phone": that case alone, while working on it
  try {
    if (only) {
      if (only === "sizes") await sizesCase(page, d, address);
      else if (only === "phone") await phoneCase();
      else fail("VANTORO_WEB_ONLY is sizes or phone, not " + only);
      if (errors.length) fail("console errors:\n  " + errors.join("\n  "));
      console.log("browser test: passed (" + only + " only)");
      return;
    }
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
    await secondTabCase(browser, page, address);
    // The canvas follows the window into portrait, and the game's screen with it.
    await page.setViewportSize({ width: 540, height: 960 });
    await page.evaluate(() => window.vantoroScript("frames 3\n"));
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    if (size[0] !== 540 || size[1] !== 960) fail("the canvas did not follow the window: " + size.join(" x "));
    await page.setViewportSize({ width: 1280, height: 720 });
    // A real key press (the browser's keyboard event, not the script's key):
    // level 1 is unlocked now, and L wins it too.
    const started = await page.evaluate(() => window.vantoroScript("wait until active Canvas/MenuPage/Levels/Strip 1/Play true max 30\n" +
    "tap Canvas/MenuPage/Levels/Strip 1/Play\nwait 3\n"));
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
    await sizesCase(page, d, address);
    if (errors.length) fail("console errors:\n  " + errors.join("\n  "));
    await phoneCase();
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
