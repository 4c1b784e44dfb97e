// The web build (build/web/site) in Debian's Chromium, headless with software WebGL 2, driven over
// the DevTools protocol with puppeteer-core, against the page served on 127.0.0.1:
// 1. the menu comes up, and a screenshot of it is not blank;
// 2. touches on PLAY, a level and the garage's START reach the level;
// 3. a finger held on the drive stick moves the tank while a second finger fires, and two thumbs
//    hold the two sticks at once; a page hidden behind another tab pauses the game's sound;
// 4. the bot plays the first level in the page while the browser first refuses to keep the save
//    (which the game reports), and a reload keeps the coins and the level opened.
// Then it measures the busy level's frame time in the page. Every check prints a line; the last line
// counts them. Figures go to build/web/test/figures.json, screenshots beside it.
//
// Usage: node tests/web/browser_test.mjs [--site DIR] [--keep-going]
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const top = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const args = process.argv.slice(2);
const site = args.includes('--site') ? args[args.indexOf('--site') + 1] : join(top, 'build', 'web', 'site');
const out = join(dirname(site), 'test');
mkdirSync(out, { recursive: true });

let passed = 0, failed = 0;
const figures = {};
function check(ok, what, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const viewport = { width: 640, height: 360, deviceScaleFactor: 1.5, hasTouch: true };

// The page's own server, on a port the system picks.
function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn(join(top, 'scripts', 'web-serve'), ['--port', '0', '--dir', site],
                         { env: { ...process.env, TANK_WEB_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`web-serve ended (${code})`)));
    server.stdout.on('data', (chunk) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(chunk));
      if (m) resolve({ server, url: m[0] });
    });
  });
}

// What the game shows (app/web_main.cpp), once its runtime is up; null before.
async function state(page) {
  return page.evaluate(() => (window.Module && Module.calledRun
    ? JSON.parse(Module.ccall('tank_web_state', 'string', [], [])) : null));
}

async function waitFor(page, what, test, seconds = 30) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < until) {
    last = await state(page);
    if (last) {
      const found = test(last);
      if (found) return found;
    }
    await sleep(100);
  }
  throw new Error(`gave up waiting for ${what} after ${seconds} s (scene ${last && last.scene})`);
}

const target = (s, call) => (s.targets || []).find((t) => t.call === call);

// Game points (drawable pixels, origin bottom left) as the page's CSS pixels.
async function toPage(page, p) {
  const c = await page.evaluate(() => {
    const e = document.getElementById('canvas');
    return { w: e.width, h: e.height, cw: e.clientWidth, ch: e.clientHeight };
  });
  return { x: p.x * c.cw / c.w, y: (c.h - p.y) * c.ch / c.h };
}

async function tap(page, p) {
  const at = await toPage(page, p);
  await page.touchscreen.tap(at.x, at.y);
}

// Colours in a screenshot, counted in the page: a blank or single-colour picture has a few.
async function colours(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 7) seen.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4);
    return seen.size;
  }, png);
}

async function screenshot(page, name) {
  const png = await page.screenshot({ encoding: 'base64' });
  writeFileSync(join(out, name), Buffer.from(png, 'base64'));
  return png;
}

async function openMenu(page) {
  // Page time of the first picture after the game reached its menu, looked at every animation frame.
  const menuAt = page.evaluate(() => new Promise((resolve) => {
    let picturesAtMenu = -1;
    (function look() {
      if (window.Module && Module.calledRun) {
        const s = JSON.parse(Module.ccall('tank_web_state', 'string', [], []));
        if (s.scene === 'Menu' && picturesAtMenu < 0) picturesAtMenu = Module.pictures || 0;
        if (picturesAtMenu >= 0 && (Module.pictures || 0) > picturesAtMenu) return resolve(performance.now());
      }
      requestAnimationFrame(look);
    })();
  }));
  return menuAt;
}

async function main() {
  statSync(join(site, 'tankgame.wasm'));
  const { server, url } = await serve();
  const profile = mkdtempSync(join(tmpdir(), 'tankgame-browser-'));
  const flags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
                 '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: flags,
                                           userDataDir: profile });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message + ' ' + (e.stack || '').split('\n').slice(1, 4).join(' ')));
    page.on('console', (m) => {
      // Chromium's note on a synthetic touch it made uncancellable is about the test's input.
      if (m.type() === 'error' && !/^Ignored attempt to cancel a touch/.test(m.text())) errors.push(m.text());
    });
    // A small phone's landscape page with touch, at a pixel ratio that is not whole (software GL
    // draws every pixel on the CPU, so the test keeps them few).
    await page.setViewport(viewport);

    // 1. The menu.
    await page.goto(url);
    const menuAt = await Promise.race([openMenu(page), sleep(60000).then(() => null)]);
    if (!check(menuAt !== null, 'the menu comes up')) throw new Error('no menu');
    const start = await page.evaluate(() => ({
      runtimeReady: Module.runtimeReadyAt,
      firstPicture: Module.firstPictureAt,
      resources: performance.getEntriesByType('resource').filter((r) => /tankgame\./.test(r.name))
        .map((r) => ({ name: r.name.replace(/.*\//, ''), ms: Math.round(r.duration) })),
    }));
    figures.startup = { menuMs: Math.round(menuAt), runtimeReadyMs: Math.round(start.runtimeReady),
                        firstPictureMs: Math.round(start.firstPicture),
                        downloads: start.resources };
    const canvas = await page.evaluate(() => ({ w: canvas.width, h: canvas.height }));
    check(canvas.w === 960 && canvas.h === 540, 'the canvas has the device\'s pixels', `${canvas.w}x${canvas.h}`);
    const menuColours = await colours(page, await screenshot(page, 'menu.png'));
    check(menuColours > 40, 'the menu\'s screenshot is not blank', `${menuColours} colours`);

    // 2. PLAY, the first level, the garage's START.
    let s = await waitFor(page, 'PLAY', (st) => target(st, 'PressPlayButton') && st);
    await tap(page, target(s, 'PressPlayButton'));
    s = await waitFor(page, 'the level buttons', (st) => target(st, 'LevelButtonPressed') && st);
    const levels = s.targets.filter((t) => t.call === 'LevelButtonPressed').sort((a, b) => a.arg - b.arg);
    check(levels[0].arg === 0, 'the first level is open', `open: ${levels.map((l) => l.arg).join(',')}`);
    await tap(page, levels[0]);
    s = await waitFor(page, 'the garage', (st) => st.scene === 'TankSelection' && (st.targets || []).length && st);
    // The garage's first visit lifts one thing at a time out of its darkening; touch each until
    // START is reachable.
    for (let i = 0; i < 20 && !target(s, 'StartGame'); i++) {
      await tap(page, s.targets[0]);
      await sleep(400);
      s = await state(page);
    }
    check(!!target(s, 'StartGame'), 'the garage\'s START can be touched');
    await tap(page, target(s, 'StartGame'));
    s = await waitFor(page, 'the level', (st) => st.scene === 'RealGamePlay' && st.level && st);
    check(s.level.index === 0 && s.level.state === 'Playing', 'the touches reached the first level',
          `level ${s.level.index}, ${s.level.state}`);
    await screenshot(page, 'level.png');

    // 3. Two thumbs: the first level's lessons are touched through until the drive stick shows;
    // then one finger drives while another touches the arena, which fires there (the first
    // level plays with touch-shoot, where the arena is the aim).
    for (let i = 0; i < 30 && !(s.sticks.move && s.sticks.move.radius); i++) {
      const lesson = (s.targets || [])[0];
      if (lesson) await tap(page, lesson);
      await sleep(500);
      s = await state(page);
    }
    const move = s.sticks.move;
    check(!!(move && move.radius), 'the drive stick is on screen');
    const before = s.level.playerPosition, bulletsBefore = s.level.bullets;
    const cdp = await page.createCDPSession();
    const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    const from = await toPage(page, move), to = await toPage(page, { x: move.x, y: move.y + move.radius * 0.9 });
    const driver = { x: from.x, y: from.y, id: 1 };
    await touch('touchStart', [driver]);
    for (let step = 1; step <= 5; step++) {  // a drag, not a jump
      driver.x = from.x + (to.x - from.x) * step / 5;
      driver.y = from.y + (to.y - from.y) * step / 5;
      await touch('touchMove', [driver]);
      await sleep(30);
    }
    await sleep(700);
    const arena = await toPage(page, { x: s.screen.width * 0.62, y: s.screen.height * 0.55 });
    const shooter = { x: arena.x, y: arena.y, id: 2 };
    await touch('touchStart', [driver, shooter]);
    await sleep(120);
    await touch('touchMove', [driver]);  // the points left: the shooter lifts, the driver stays
    await sleep(700);
    const held = await state(page);
    await touch('touchEnd', []);
    const after = held.level.playerPosition;
    const moved = Math.hypot(after[0] - before[0], after[2] - before[2]);
    check(held.sticks.move.held && held.sticks.move.value[1] > 0.6,
          'the drive stick stays held, pushed up, while the other finger comes and goes', JSON.stringify(held.sticks.move));
    check(moved > 1.0, 'the tank drove', `${moved.toFixed(2)} units in 1.5 s`);
    check(held.level.bullets < bulletsBefore, 'the second finger fired', `shells ${bulletsBefore} -> ${held.level.bullets}`);
    s = await waitFor(page, 'the sticks let go', (st) => !st.sticks.move.held && st, 5);
    check(!s.sticks.move.held, 'lifting the fingers lets the drive stick go');

    // Joystick-shoot, chosen in the pause screen, shows the aim stick: two thumbs on two sticks.
    await tap(page, target(s, 'PauseButton'));
    const joystickShoot = (st) => (st.targets || []).find((t) => t.call === 'switchAttack' && t.arg === 1);
    s = await waitFor(page, 'the pause screen', (st) => joystickShoot(st) && st);
    await tap(page, joystickShoot(s));
    s = await waitFor(page, 'RESUME', (st) => target(st, 'Resume') && st);
    await tap(page, target(s, 'Resume'));
    s = await waitFor(page, 'the aim stick', (st) => st.sticks.aim && st.sticks.aim.radius && st, 10);
    const sticks = [s.sticks.move, s.sticks.aim];
    const thumbs = [];
    for (const [i, st] of sticks.entries()) thumbs.push({ ...(await toPage(page, st)), id: 10 + i });
    const ends = [await toPage(page, { x: sticks[0].x - sticks[0].radius * 0.9, y: sticks[0].y }),
                  await toPage(page, { x: sticks[1].x, y: sticks[1].y + sticks[1].radius * 0.9 })];
    const starts = thumbs.map((t) => ({ ...t }));
    await touch('touchStart', [thumbs[0]]);
    await touch('touchStart', thumbs);
    for (let step = 1; step <= 5; step++) {
      thumbs.forEach((t, i) => {
        t.x = starts[i].x + (ends[i].x - starts[i].x) * step / 5;
        t.y = starts[i].y + (ends[i].y - starts[i].y) * step / 5;
      });
      await touch('touchMove', thumbs);
      await sleep(30);
    }
    await sleep(300);
    s = await state(page);
    await touch('touchEnd', []);
    check(s.sticks.move.held && s.sticks.move.value[0] < -0.6 && s.sticks.aim.held && s.sticks.aim.value[1] > 0.6,
          'two thumbs hold the two sticks at once, drive left and aim up',
          `move ${JSON.stringify(s.sticks.move.value)}, aim ${JSON.stringify(s.sticks.aim.value)}`);

    // Hidden behind another tab, the game is put away at once: its sound pauses until it is back.
    // What Web Audio plays is read from emscripten's OpenAL itself (its sources' states).
    const playing = () => page.evaluate(() => Object.values(AL.currentCtx.sources)
      .filter((src) => src.state === 0x1012 /* AL_PLAYING */).length);
    const playingBefore = await playing();
    const front = await browser.newPage();
    await front.bringToFront();
    s = await waitFor(page, 'the game put away', (st) => st.soundPaused && st, 5).catch(() => s);
    const playingAway = await playing();
    check(s.soundPaused === true && playingBefore > 0 && playingAway === 0,
          'a page hidden behind another tab pauses its sound at once', `${playingBefore} sounds, ${playingAway} hidden`);
    await page.bringToFront();
    await front.close();
    s = await waitFor(page, 'the game back', (st) => st.soundPaused === false && st, 5).catch(() => s);
    const playingBack = await playing();
    check(s.soundPaused === false && playingBack > 0, 'shown again, the sound plays on', `${playingBack} sounds`);

    // 4. The bot plays the first level in the page (started straight in it); what it wins is there
    // after a reload.
    const coinsBefore = s.store.Credits;
    await page.goto(url + '?scene=RealGamePlay&level=0&autoplay&battery-saver');  // 30 pictures a second
    // While the browser refuses to keep the save (its storage full), the game says so, as it does
    // for a disk that takes no writes; once a copy works again, everything is kept.
    await page.waitForFunction(() => window.FS && FS.syncfs);
    await page.evaluate(() => {
      const keep = FS.syncfs;
      window.keepSave = () => { FS.syncfs = keep; };
      FS.syncfs = function (load, done) {
        if (load) return keep.apply(FS, arguments);
        setTimeout(() => done(new DOMException('the storage is full', 'QuotaExceededError')), 0);
      };
    });
    s = await waitFor(page, 'the save problem', (st) => st.saving === false && st, 60);
    check(/QuotaExceededError/.test(s.saveProblem || ''), 'a copy the browser refuses is a save that cannot be written',
          s.saveProblem);
    await page.evaluate(() => window.keepSave());
    s = await waitFor(page, 'the bot to win the first level and its coins, saved',
                      (st) => st.store && (st.store.LEVEL_LOCK || 0) >= 1 && st.store.Credits > coinsBefore &&
                              st.saving && st, 90);
    const coins = s.store.Credits;
    await sleep(500);  // the copy to the browser's database after the last write
    await page.reload();
    s = await waitFor(page, 'the game after the reload', (st) => st.store && Object.keys(st.store).length && st);
    check(s.store.Credits === coins && s.store.LEVEL_LOCK >= 1, 'a reload keeps the coins and the opened level',
          `coins ${s.store.Credits} (${coinsBefore} before the win, ${coins} after), LEVEL_LOCK ${s.store.LEVEL_LOCK}`);
    check(s.saving === true && !s.saveProblem, 'the store says progress is saved', s.saveProblem);
    // A tab closed and opened again.
    await page.close();
    const again = await browser.newPage();
    await again.setViewport(viewport);
    await again.goto(url);
    s = await waitFor(again, 'the game in a new tab', (st) => st.store && Object.keys(st.store).length && st);
    check(s.store.Credits === coins && s.store.LEVEL_LOCK >= 1, 'a closed tab keeps them too');

    // Figures: the busy level (the busiest arena, the bot playing) in the page.
    await again.goto(url + '?scene=RealGamePlay&level=29&autoplay');
    await waitFor(again, 'the busy level', (st) => st.scene === 'RealGamePlay' && st.level && st.level.index === 29 && st);
    await sleep(1000);
    figures.busyLevel = await again.evaluate(() => new Promise((resolve) => {
      const t0 = performance.now(), p0 = Module.pictures;
      Module.frameTimes = [];
      setTimeout(() => {
        const span = (performance.now() - t0) / 1000;
        const times = Module.frameTimes.slice().sort((a, b) => a - b);
        const at = (q) => times.length ? +times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(2) : null;
        resolve({ seconds: +span.toFixed(1), picturesPerSecond: +((Module.pictures - p0) / span).toFixed(1),
                  frameFunctionMs: { median: at(0.5), p95: at(0.95), max: at(1) }, pixels: [canvas.width, canvas.height] });
      }, 4000);
    }));
    await screenshot(again, 'busy-level.png');
    check(errors.length === 0, 'the page reported no errors', errors.slice(0, 3).join(' | '));
  } finally {
    await browser.close();
    server.kill();
    rmSync(profile, { recursive: true, force: true });
  }
}

const began = Date.now();
try {
  await main();
} catch (e) {
  check(false, 'the browser test ran to its end', e.message);
}
figures.testSeconds = Math.round((Date.now() - began) / 100) / 10;
writeFileSync(join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
console.log('figures: ' + JSON.stringify(figures));
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
