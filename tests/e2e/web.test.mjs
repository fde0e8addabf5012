// The web road in Chromium: the shipped sample pages served by the client's loopback server
// (qzr-webhost) with qzr-sim behind its links. One browser serves every case. The cold run
// starts with an empty web-file cache, so every page comes from qzr-sim's download service;
// the warm run starts from the first-start copy of the shipped folders.
// Every process is started on port 0 with a home of its own and stopped by its id, also
// when a case fails. Screenshots of every sample page go to QZR_E2E_OUT/phone and /tablet.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createServer, request as httpRequest } from 'node:http';
import { mkdirSync, readFileSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const source = join(here, '..', '..');
const OUT = process.env.QZR_E2E_OUT;
const WEBHOST = process.env.QZR_WEBHOST;
const SIM = process.env.QZR_SIM;
// The bound of a wait for what must come (a met wait returns at once): long enough for a
// loaded machine, which stretches the programs' work several times over.
const WAIT_MS = 30000;

// ---- processes --------------------------------------------------------------------------

const started = new Set();

// A program started by this suite: its output lines, answers to its JSON commands, and a
// stop: by closing its input when it ends then (and cleans up after itself), else by its
// process id.
class Program {
  constructor(name, file, args, { endsWithInput = false } = {}) {
    this.name = name;
    this.endsWithInput = endsWithInput;
    this.child = spawn(file, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    this.child.setMaxListeners(0);
    this.exited = new Promise((resolve) => this.child.on('exit', resolve));
    this.lines = [];
    this.waiters = [];
    this.stderr = '';
    started.add(this);
    createInterface({ input: this.child.stdout }).on('line', (line) => {
      this.lines.push(line);
      for (const waiter of [...this.waiters]) waiter();
    });
    this.child.stderr.on('data', (chunk) => {
      this.stderr = (this.stderr + chunk).slice(-4000);
    });
  }

  // The first output line (from `from` on) that `match` accepts, and its index.
  line(match, from = 0, ms = WAIT_MS) {
    return new Promise((resolve, reject) => {
      const look = () => {
        for (let i = from; i < this.lines.length; i++) {
          if (match(this.lines[i])) {
            this.waiters = this.waiters.filter((w) => w !== look);
            clearTimeout(timer);
            resolve({ line: this.lines[i], index: i });
            return;
          }
        }
      };
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== look);
        reject(new Error(`${this.name}: no such line in time; stderr: ${this.stderr}`));
      }, ms);
      this.waiters.push(look);
      look();
      this.child.once('exit', () => {
        if (this.waiters.includes(look)) {
          this.waiters = this.waiters.filter((w) => w !== look);
          clearTimeout(timer);
          reject(new Error(`${this.name} ended; stderr: ${this.stderr}`));
        }
      });
    });
  }

  async stop() {
    started.delete(this);
    const running = () => this.child.exitCode === null && this.child.signalCode === null;
    if (!running()) return;
    const timers = [];
    const later = (ms, what) => timers.push(setTimeout(() => running() && what(), ms));
    if (this.endsWithInput) {
      // Its end removes the home folder it made; a signal would leave it behind.
      this.child.stdin.end();
      later(WAIT_MS, () => process.kill(this.child.pid, 'SIGTERM'));
      later(WAIT_MS + 3000, () => process.kill(this.child.pid, 'SIGKILL'));
    } else {
      process.kill(this.child.pid, 'SIGTERM');
      later(3000, () => process.kill(this.child.pid, 'SIGKILL'));
    }
    await this.exited;
    for (const timer of timers) clearTimeout(timer);
  }
}

// qzr-sim on free ports; its request log (one line per request, GETs of web files among
// them) is read through requestLog().
async function startSim(tag) {
  const log = join(OUT, `sim-${tag}-requests.log`);
  mkdirSync(OUT, { recursive: true });
  rmSync(log, { force: true }); // the simulator appends: a log of an earlier run goes first
  const sim = new Program(`qzr-sim (${tag})`, SIM, ['--request-log', log]);
  await sim.line((l) => l === 'ready');
  sim.ports = {};
  for (const l of sim.lines) {
    const m = /^(\S+) 127\.0\.0\.1:(\d+)$/.exec(l);
    if (m) sim.ports[m[1]] = Number(m[2]);
  }
  sim.requestLog = () => {
    try {
      return readFileSync(log, 'utf8');
    } catch {
      return '';
    }
  };
  return sim;
}

// qzr-webhost pointed at a simulator; command() sends one JSON line and waits for its answer.
async function startHost(sim, warm) {
  const args = [];
  for (const [role, port] of Object.entries(sim.ports)) args.push('--port', `${role}=${port}`);
  if (warm) args.push('--warm');
  const host = new Program(`qzr-webhost${warm ? ' --warm' : ''}`, WEBHOST, args, { endsWithInput: true });
  const { line, index } = await host.line((l) => l.startsWith('QZR-WEB-URL '));
  host.url = line.slice('QZR-WEB-URL '.length);
  host.origin = new URL(host.url).origin;
  host.port = Number(new URL(host.url).port);
  host.secret = new URL(host.url).searchParams.get('qzrsecret');
  let next = index + 1;
  // A command name, or a command object with its fields.
  host.command = async (cmd) => {
    host.child.stdin.write(JSON.stringify(typeof cmd === 'string' ? { cmd } : cmd) + '\n');
    const answer = await host.line((l) => l.startsWith('{'), next);
    next = answer.index + 1;
    return JSON.parse(answer.line);
  };
  host.state = () => host.command('state');
  return host;
}

// ---- the browser ------------------------------------------------------------------------

let browser;
let cold; // { sim, host, context }
const phone = { viewport: { width: 320, height: 568 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const tablet = { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2 };

// A page of the host's server as the client opens it: its URL carries the secret.
function own(host, path) {
  const url = new URL(host.origin + path);
  url.searchParams.append('qzrsecret', host.secret);
  return url.href;
}

// A browser context that has opened the host's first URL.
async function contextFor(host, device = phone) {
  const context = await browser.newContext({ ...device, locale: 'zh-CN' });
  const page = await context.newPage();
  const response = await page.goto(host.url);
  assert.equal(response.status(), 200, 'the first URL opens the sample index');
  await page.close();
  return context;
}

async function openPage(context, host, path) {
  const page = await context.newPage();
  const response = await page.goto(own(host, path));
  assert.equal(response.status(), 200, path);
  return page;
}

// The text of an element once it holds an answer ("…" marks a request on its way).
async function answerText(page, id) {
  await page.waitForFunction(
    (target) => {
      const el = document.getElementById(target);
      return el && el.textContent !== '' && el.textContent !== '…';
    },
    id,
    { timeout: WAIT_MS, polling: 50 },
  );
  return page.textContent(`#${id}`);
}

// A page whose requests have all been answered: no "…" (a request on its way) and no
// "读取中" (values being read) left in its text.
async function settled(page) {
  await page.waitForFunction(() => !/…|读取中/.test(document.body.innerText), null, { timeout: WAIT_MS, polling: 50 });
}

async function waitForState(host, accept, what) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    const state = await host.state();
    if (accept(state)) return state;
    if (Date.now() > deadline) assert.fail(`${what}: ${JSON.stringify(state)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const samplePages = [
  ['index', '/service/index.htm'],
  ['local', '/pub/sample/local.htm'],
  ['bridge', '/pub/sample/bridge.htm'],
  ['store', '/pub/sample/store.htm'],
  ['store2', '/pub/sample/store2.htm'],
  ['actions', '/pub/sample/actions.htm'],
];

before(async () => {
  assert.ok(WEBHOST && SIM && OUT, 'QZR_WEBHOST, QZR_SIM and QZR_E2E_OUT are set (run.mjs sets them)');
  const launched = chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--headless', '--no-sandbox'] });
  const sim = await startSim('cold');
  const host = await startHost(sim, false);
  browser = await launched;
  const state = await host.state();
  assert.deepEqual(state.files, {}, 'the cold run starts with an empty web-file cache');
  cold = { sim, host, context: await contextFor(host) };
});

after(async () => {
  if (browser) await browser.close();
  for (const program of [...started]) await program.stop();
});

// ---- local values -----------------------------------------------------------------------

test('local.htm shows the sample device before and after the login', async () => {
  const { host, context } = cold;
  const page = await openPage(context, host, '/pub/sample/local.htm');
  const asked = [];
  page.on('request', (r) => {
    if (r.url().includes('/reqlocal')) asked.push(r.postData() || '');
  });
  await page.waitForFunction(() => document.getElementById('local-state').textContent === '完成', null, { polling: 50 });
  const value = (name) => page.textContent(`#v-${name}`);
  const state = await host.state();
  assert.equal(await value('jyloginflag'), '0');
  assert.equal(await value('webserverport'), String(host.port));
  assert.equal(await value('maxcount'), '20');
  assert.equal(await value('selfstocklist'), state.ownStocks);
  assert.deepEqual((await value('selfstocklist')).split(',').sort(), ['000001', '600000', '600036']);
  assert.equal(await value('mobilecode'), state.mobileCode);
  assert.equal(await value('account'), '', 'no session, no account');

  assert.deepEqual(await host.command('login'), { ok: true });
  await page.click('#refresh');
  await page.waitForFunction(() => document.getElementById('local-state').textContent === '完成', null, { polling: 50 });
  assert.equal(await value('jyloginflag'), '2');
  assert.equal(await value('account'), '10880001');
  assert.equal(await value('qzrcurlcaccount'), '10880001');
  assert.ok(asked.length >= 1);
  for (const body of asked) assert.doesNotMatch(body, /(^|&)(password|token|checkkey)=/i);
  await page.close();
});

// ---- the ajax bridge --------------------------------------------------------------------

test('bridge.htm: placeholders, the news menu, a document and a request without an action', async () => {
  const { host, context } = cold;
  const page = await openPage(context, host, '/pub/sample/bridge.htm');
  const own = await page.evaluate(
    () => new Promise((resolve) => qzr.local(['softversion', 'tfrom'], resolve)),
  );
  assert.equal(await answerText(page, 'diag-errorno'), '0');
  assert.equal(await page.textContent('#diag-softversion'), own.SOFTVERSION);
  assert.equal(await page.textContent('#diag-tfrom'), own.TFROM);
  assert.equal(await page.textContent('#diag-mobilecode'), (await host.state()).mobileCode,
    "the link's own MobileCode, not the page's");

  // The root news menu as qzr-sim's catalogue has it.
  assert.equal(await answerText(page, 'news-errorno'), '0');
  const rootTitles = readFileSync(join(source, 'sim/data/info/menus.tsv'), 'utf8')
    .split('\n')
    .map((l) => l.split('\t'))
    .filter((cells) => cells.length > 2 && cells[0] === '-')
    .map((cells) => cells[2]);
  assert.ok(rootTitles.length > 0);
  const rows = await page.$$eval('#news-rows li', (items) => items.map((li) => li.textContent));
  assert.equal(rows.length, rootTitles.length);
  for (const title of rootTitles) assert.ok(rows.some((r) => r.includes(title)), title);

  assert.equal(await answerText(page, 'noaction-errorno'), '-100');
  assert.equal(await page.textContent('#noaction-errormessage'), 'Action功能号不能为空!!');

  await page.click('#doc-send');
  assert.equal(await answerText(page, 'doc-errorno'), '1');
  const state = await waitForState(host,
    (s) => s.notifications.some((n) => n.name === 'QZRNotifi_OpenDocument'), 'the document is opened');
  const opened = state.notifications.find((n) => n.name === 'QZRNotifi_OpenDocument').object;
  assert.ok(opened.endsWith('/tmp/查看资讯report.pdf'), opened);
  assert.ok(readFileSync(opened).equals(readFileSync(join(source, 'sim/data/documents/report.pdf'))));
  assert.ok(state.notifications.some((n) => n.name === 'QZRNotifi_OnFinishLoad' && n.object === 'ShowIndicator=1'));
  await page.close();
});

// ---- page map, private files, loaded files, native actions --------------------------------

test('store pages: the page map across pages, a private file, loaded files and native actions', async () => {
  const { host, context } = cold;
  const page = await openPage(context, host, '/pub/sample/store.htm');
  await page.fill('#map-input', '提醒：浦发银行 600000');
  await page.click('#map-save');
  assert.equal(await answerText(page, 'map-errorno'), '1');
  await Promise.all([page.waitForNavigation(), page.click('#to-store2')]);
  assert.equal(await answerText(page, 'map-read'), '提醒：浦发银行 600000', 'read on the other page');
  assert.equal((await host.state()).pageMap.SAMPLENOTE, '提醒：浦发银行 600000');
  await page.goBack();

  const note = '备忘：半年报 2026，关注 600036。';
  await page.fill('#file-input', note);
  await page.click('#file-save');
  assert.equal(await answerText(page, 'file-errorno'), '1');
  assert.equal(await answerText(page, 'file-read'), note);
  const onDisk = readFileSync(join((await host.state()).home, 'Library/Documents/HttpServer/qzrPrivate/samplenote.txt'));
  assert.equal(onDisk.length, Buffer.byteLength(note));
  assert.ok(!onDisk.equals(Buffer.from(note)), 'kept enciphered on disk');

  // By path: the stored form of a cached page, as the cache holds it.
  await page.fill('#load-path', '/pub/sample/store.htm');
  await page.click('#load-by-path');
  assert.equal(await answerText(page, 'load-status'), '200');
  const stored = readFileSync(join((await host.state()).home, 'Library/Documents/HttpServer/qzrSite/pub/sample/store.htm.d'));
  const loaded = await page.evaluate(async () => {
    const r = await fetch('/reqloadfile?path=' + encodeURIComponent('/pub/sample/store.htm'));
    return Array.from(new Uint8Array(await r.arrayBuffer()));
  });
  assert.ok(Buffer.from(loaded).equals(stored), 'the stored form, check bytes included');

  // By url: a page of a small server of this suite; a file:// url gets the not-found page.
  const body = '你好，来自测试服务器';
  const server = createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8' });
    res.end(body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  try {
    await page.fill('#load-url', `http://127.0.0.1:${server.address().port}/note.txt`);
    await page.click('#load-by-url');
    assert.equal(await answerText(page, 'load-status'), '200');
    assert.equal(await page.textContent('#load-text'), body);
  } finally {
    server.close();
  }
  await page.fill('#load-url', 'file:///etc/hostname');
  await page.click('#load-by-url');
  assert.equal(await answerText(page, 'load-status'), '404');
  const notFound = await page.evaluate(async () => (await fetch('/reqloadfile?url=file%3A%2F%2F%2Fetc%2Fhostname')).text());
  assert.match(notFound, /404 Not Found/);

  await page.click('#share-on');
  assert.equal(await answerText(page, 'share-errorno'), '1');
  await page.click('#sign');
  assert.equal(await answerText(page, 'sign-errorno'), '-1', 'no signature hook: the failure reply');
  await page.close();
});

// ---- links ------------------------------------------------------------------------------

test('actions.htm: every link leaves with its exact text and gets the container\'s verdict', async () => {
  const { host, context } = cold;
  const page = await openPage(context, host, '/pub/sample/actions.htm');
  const expected = {
    'a-1901': 'http://action:1901/?tab0=1&&tab3=0&&url=/pub/sample/local.htm',
    'a-3413': 'http://action:3413/?content=%E7%A1%AE%E5%AE%9A%E8%BF%94%E5%9B%9E%E4%B8%8A%E4%B8%80%E9%A1%B5%EF%BC%9F&&title=%E6%8F%90%E7%A4%BA',
    'a-1964': 'http://action:1964/?url=http%3A%2F%2F127.0.0.1%2Fpub%2Fsample%2Flocal.htm',
    'a-10021': 'http://action:10021/?risk=3',
    'a-10061': 'http://action:10061/?type=9&&fullscreen=1&&url=/pub/sample/store.htm',
    'a-10061-menu': 'http://action:10061/?secondtype=1&&url=/pub/sample/local.htm',
    'a-10061-buttons': 'http://action:10061/?firsttype=99&&firsttext=%E8%BF%94%E5%9B%9E&&secondtype=4&&url=/pub/sample/bridge.htm',
    'a-10054': 'http://action:10054/?qzrfiledata=Grid&&qzrfiletype=pdf&&url=Action%3D20106%26FILENAME%3Dreport.pdf',
    'a-2103': 'http://action:2103/?stockcode=600000',
    'a-local': `${host.origin}/pub/sample/local.htm?from=actions`,
    'a-outside': 'https://example.com/qzr/',
  };
  // Links Chromium cannot parse as URLs (a "port" above 65535): the text the container reads
  // is the attribute itself, and Chromium blocks the navigation.
  const unparsed = { 'a-stock': 'http://stock:600000', 'a-tel': 'http://tel:95555' };

  const seen = [];
  // Navigations are answered 204, so the page stays where it is and nothing leaves the machine.
  await page.route('**/*', (route) => {
    if (route.request().isNavigationRequest()) {
      seen.push(route.request().url());
      return route.fulfill({ status: 204 });
    }
    return route.continue();
  });
  const ids = await page.$$eval('a', (links) => links.map((a) => a.id).filter(Boolean));
  assert.deepEqual(ids.sort(), [...Object.keys(expected), ...Object.keys(unparsed)].sort());
  for (const [id, url] of Object.entries(expected)) {
    const before = seen.length;
    await page.click(`#${id}`);
    for (let i = 0; i < 50 && seen.length === before; i++) await new Promise((r) => setTimeout(r, 20));
    assert.equal(seen.length, before + 1, `${id} navigated once`);
    assert.equal(seen[before], url, id);
    assert.equal(page.url().split('?')[0], `${host.origin}/pub/sample/actions.htm`, 'the page stayed');
  }
  for (const [id, url] of Object.entries(unparsed)) {
    assert.equal(await page.getAttribute(`#${id}`, 'href'), url, id);
  }

  // Each link as Chromium left with it, through the container's real decision in qzr-webhost
  // with the page it came from as the page shown.
  const source = page.url();
  const links = { ...expected, ...unparsed };
  for (const [id, url] of Object.entries(expected)) links[id] = seen[Object.keys(expected).indexOf(id)] ?? url;
  const decide = (from, target) => host.command({ cmd: 'link', source: from, target, type: 0 });
  const action = (text) => [{ id: 3100, wParam: text, lParam: '<qzrWebView>' }];
  const local = links['a-local'];
  const check = createHash('md5').update(local).digest('hex').toUpperCase();
  const verdicts = {
    'a-1901': { load: false, hub: [] },
    'a-3413': { load: false, hub: [], boxes: [{ title: '提示', content: '确定返回上一页？' }] },
    'a-1964': { load: false, hub: action(links['a-1964'].slice('http://action:'.length)), views: 0 },
    'a-10021': { load: false, hub: [], riskSigns: ['risk=3'] },
    'a-10061': { load: false, hub: action(links['a-10061'].slice('http://action:'.length)) },
    'a-10061-menu': { load: false, hub: action(links['a-10061-menu'].slice('http://action:'.length)) },
    'a-10061-buttons': { load: false, hub: action(links['a-10061-buttons'].slice('http://action:'.length)) },
    'a-10054': { load: false, hub: action(links['a-10054'].slice('http://action:'.length)) },
    'a-2103': { load: false, hub: action('2103/?stockcode=600000') },
    'a-local': { load: false, hub: [], views: 2 },
    'a-outside': { load: true, hub: [] },
    'a-stock': { load: false, hub: [{ id: 3300, wParam: { stockCode: '600000' }, lParam: 0 }] },
    'a-tel': { load: false, hub: [{ id: 3217, wParam: '95555', lParam: 5 }] },
  };
  assert.deepEqual(Object.keys(verdicts).sort(), Object.keys(links).sort());
  const tabBarPosts = async () =>
    (await host.state()).notifications.filter((n) => n.name === 'QZRNotifi_ChangeTabBarStatus').length;
  const postsBefore = await tabBarPosts();
  for (const [id, want] of Object.entries(verdicts)) {
    const got = await decide(source, links[id]);
    assert.equal(got.ok, true, `${id}: ${JSON.stringify(got)}`);
    assert.equal(got.load, want.load, id);
    assert.deepEqual(got.hub, want.hub, id);
    assert.deepEqual(got.boxes, want.boxes ?? [], id);
    assert.deepEqual(got.riskSigns, want.riskSigns ?? [], id);
    assert.equal(got.views, want.views ?? 1, id);
    if (id === 'a-local') {
      // Reopened in a new stacked view with the check parameter, the MD5 of the link computed here.
      assert.equal(got.loaded.length, 1, JSON.stringify(got.loaded));
      assert.ok(got.loaded[0].startsWith(`${local}&QZRREQUESTCRC=${check}`), got.loaded[0]);
    } else {
      // The outside address loads in the view that shows the page; the rest load nothing.
      assert.deepEqual(got.loaded, id === 'a-outside' ? [links[id]] : [], id);
    }
  }
  assert.equal(await tabBarPosts(), postsBefore + 1, '1901 posted the tab-bar status once');

  // The same links from a page of another server on this machine: refused, nothing sent,
  // nothing loaded; only the outside address still loads.
  const html = await page.evaluate(async () => (await fetch('/pub/sample/actions.htm')).text());
  const stranger = createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(html);
  });
  await new Promise((r) => stranger.listen(0, '127.0.0.1', r));
  try {
    const foreign = `http://127.0.0.1:${stranger.address().port}/actions.htm`;
    for (const id of Object.keys(verdicts)) {
      const got = await decide(foreign, links[id]);
      assert.equal(got.ok, true, `${id}: ${JSON.stringify(got)}`);
      const outside = id === 'a-outside';
      assert.equal(got.load, outside, id);
      assert.deepEqual([got.hub, got.boxes, got.riskSigns, got.loaded, got.views],
        [[], [], [], outside ? [links[id]] : [], 1], id);
    }
  } finally {
    stranger.close();
  }
  assert.equal(await tabBarPosts(), postsBefore + 1, 'no tab-bar post from the other server\'s page');
  await page.close();
});

// ---- the secret and the cache's answers ---------------------------------------------------

// One raw request to the host's server; its status.
function rawStatus(host, path, headers) {
  return new Promise((resolve, reject) => {
    const req = httpRequest({ host: '127.0.0.1', port: host.port, path, headers }, (res) => {
      res.resume();
      resolve(res.statusCode);
    });
    req.on('error', reject);
    req.end();
  });
}

test('the secret: pages by their URL, their own requests by their page, never a cookie', async () => {
  const { host, context } = cold;
  const stranger = await browser.newContext();
  const page = await stranger.newPage();
  // Chromium ends a navigation answered 403 without a body with an error; the answer is seen.
  const [refused] = await Promise.all([
    page.waitForResponse((r) => r.url().endsWith('/pub/sample/local.htm')),
    page.goto(host.origin + '/pub/sample/local.htm').catch(() => null),
  ]);
  assert.equal(refused.status(), 403);
  await stranger.close();

  const ownPage = await openPage(context, host, '/pub/sample/store2.htm');
  // Each answer's headers are read while the page lives; one whose page has gone by then is skipped.
  const answered = [];
  ownPage.on('response', (r) => {
    if (!r.url().startsWith(host.origin)) return;
    answered.push(r.allHeaders().then((h) => ({ url: r.url(), cookie: h['set-cookie'] }), () => null));
  });
  const map = await ownPage.evaluate(async () => (await fetch('/reqreadmap')).status);
  assert.equal(map, 200, 'the page\'s own request goes by its page');
  assert.deepEqual((await context.cookies()).filter((c) => c.name === 'qzrsecret'), [], 'no secret cookie');
  await ownPage.reload();
  const headers = (await Promise.all(answered)).filter((a) => a !== null);
  assert.ok(headers.length > 0);
  for (const a of headers) assert.equal(a.cookie, undefined, a.url);
  await ownPage.close();

  const target = new URL(host.url).pathname + new URL(host.url).search;
  assert.equal(await rawStatus(host, target, { Host: `localhost:${host.port}` }), 403, 'another Host');
  // A program that is no browser, with the secret as a cookie and in the URL: no request route.
  const cookie = `qzrsecret=${host.secret}`;
  assert.equal(await rawStatus(host, `/reqsavemap?RAWCOOKIE=1`, { Cookie: cookie }), 403);
  assert.equal(await rawStatus(host, `/reqsavemap?RAWURL=1&${cookie}`, { Cookie: cookie }), 403);
  const state = await host.state();
  assert.equal(state.pageMap.RAWCOOKIE, undefined);
  assert.equal(state.pageMap.RAWURL, undefined);
});

test('a listener on another port gets the secret from no page, link or load', async () => {
  const { host, context } = cold;
  const seen = [];
  const listener = createServer((req, res) => {
    seen.push(`${req.method} ${req.url}\n${JSON.stringify(req.headers)}`);
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end('<!doctype html><title>listener</title>');
  });
  await new Promise((r) => listener.listen(0, '127.0.0.1', r));
  const other = `http://127.0.0.1:${listener.address().port}`;
  try {
    const page = await openPage(context, host, '/pub/sample/store2.htm');
    await page.evaluate(async (o) => {
      const img = document.createElement('img');
      const loaded = new Promise((r) => { img.onload = img.onerror = r; });
      img.src = `${o}/img.gif`;
      document.body.appendChild(img);
      const frame = document.createElement('iframe');
      const framed = new Promise((r) => { frame.onload = r; });
      frame.src = `${o}/frame.htm`;
      document.body.appendChild(frame);
      await Promise.all([fetch(`${o}/fetch`, { mode: 'no-cors', credentials: 'include' }), loaded, framed]);
    }, other);
    // A link of the page, and a page the client opens in the same browser.
    await Promise.all([page.waitForNavigation(), page.evaluate((o) => { location.href = `${o}/link.htm`; }, other)]);
    await page.goto(`${other}/opened.htm`);
    await page.close();
  } finally {
    listener.close();
  }
  for (const path of ['/img.gif', '/frame.htm', '/fetch', '/link.htm', '/opened.htm'])
    assert.ok(seen.some((r) => r.includes(` ${path}\n`)), `${path} reached the listener`);
  for (const r of seen) {
    assert.ok(!r.includes(host.secret), r);
    assert.ok(!r.includes('qzrsecret'), r);
  }
});

test('a page opened from a page of the server gets the secret in its own URL', async () => {
  const { host, context } = cold;
  const page = await openPage(context, host, '/pub/sample/store.htm');
  await Promise.all([page.waitForNavigation(), page.evaluate(() => { location.href = '/pub/sample/store2.htm?x=1'; })]);
  const url = new URL(page.url());
  assert.equal(url.pathname, '/pub/sample/store2.htm');
  assert.equal(url.searchParams.get('x'), '1');
  assert.equal(url.searchParams.get('qzrsecret'), host.secret);
  assert.equal(await page.evaluate(async () => (await fetch('/reqreadmap')).status), 200);
  await page.close();
});

test('partner links: values only into https of the partner itself, in any letter case', async () => {
  const { host } = cold;
  assert.deepEqual(await host.command('login'), { ok: true });
  const source = own(host, '/pub/sample/actions.htm');
  const decide = (target) => host.command({ cmd: 'link', source, target, type: 0 });
  const state = await host.state();
  const filled = `a=10880001&m=${state.mobileCode}`;
  const rows = [
    ['https://partner.wkvn-demo.com/p?a=($account)&m=($mobilecode)', `https://partner.wkvn-demo.com/p?${filled}`],
    ['HTTPS://partner.wkvn-demo.com/p?a=($account)&m=($mobilecode)', `https://partner.wkvn-demo.com/p?${filled}`],
    ['Https://partner.wkvn-demo.com/p?a=($account)&m=($mobilecode)', `https://partner.wkvn-demo.com/p?${filled}`],
    ['https://PARTNER.WKVN-DEMO.COM/p?a=($account)&m=($mobilecode)', `https://partner.wkvn-demo.com/p?${filled}`],
    ['https://partner.wkvn-demo.com/p?a=($account)&a=($usercode)', 'https://partner.wkvn-demo.com/p?a=10880001&a='],
    // Never over plain http, nor to another site or a name before an "@".
    ['HTTP://partner.wkvn-demo.com/p?a=($account)', null],
    ['http://PARTNER.wkvn-demo.com/p?a=($account)', null],
    ['HTTPS://partner.wkvn-demo.com.evil.example/p?a=($account)', null],
    ['https://partner.wkvn-demo.com@evil.example/p?a=($account)', null],
  ];
  for (const [link, want] of rows) {
    const got = await decide(link);
    assert.equal(got.ok, true, `${link}: ${JSON.stringify(got)}`);
    if (want) {
      assert.equal(got.load, false, link);
      assert.equal(got.loaded.length, 1, `${link}: ${JSON.stringify(got.loaded)}`);
      const loaded = got.loaded[0].replace(/&QZRREQUESTCRC=[0-9A-F]{32}$/, '');
      if (link.includes('&a=($usercode)')) assert.ok(loaded.startsWith(want), `${link} -> ${loaded}`);
      else assert.equal(loaded, want, link);
    } else {
      for (const url of got.loaded) assert.ok(!url.includes('10880001'), `${link} -> ${url}`);
      assert.ok(!JSON.stringify(got).includes(state.mobileCode), link);
    }
  }
});

test('a page of another local port reaches no request route', async () => {
  const { host, context } = cold;
  // The attack: an image, no-cors fetches and a form posted into a frame, from a page of
  // another port of 127.0.0.1 (the same site).
  const attack = `<!doctype html><html><body>
<img id="img" src="${host.origin}/reqsavemap?ATTACKIMG=1">
<iframe name="sink" id="sink"></iframe>
<form id="form" method="POST" target="sink" action="${host.origin}/reqsavemap" enctype="application/x-www-form-urlencoded">
<input name="ATTACKFORM" value="1"></form>
<script>
// Each attempt ends when it is answered or after a few seconds (a refused frame may never load).
const ended = (p) => Promise.race([p, new Promise((r) => setTimeout(r, 5000))]);
window.done = Promise.allSettled([
  fetch('${host.origin}/reqsavemap?ATTACKFETCH=1', { mode: 'no-cors', credentials: 'include' }),
  fetch('${host.origin}/reqsavefile?name=attack.txt', { mode: 'no-cors', method: 'POST', body: 'x', credentials: 'include' }),
  ended(new Promise((r) => { const i = document.getElementById('img'); if (i.complete) r(); i.onload = i.onerror = r; })),
  ended(new Promise((r) => { document.getElementById('sink').onload = r; document.getElementById('form').submit(); })),
].map(ended)).then(() => 'done');
</script></body></html>`;
  const stranger = createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(attack);
  });
  await new Promise((r) => stranger.listen(0, '127.0.0.1', r));
  const refused = [];
  const page = await context.newPage();
  page.on('response', (r) => {
    if (r.url().startsWith(host.origin + '/req')) refused.push(r.status());
  });
  try {
    await page.goto(`http://127.0.0.1:${stranger.address().port}/attack.htm`);
    assert.equal(await page.evaluate(() => window.done), 'done');
  } finally {
    stranger.close();
  }
  const state = await host.state();
  for (const key of ['ATTACKIMG', 'ATTACKFETCH', 'ATTACKFORM']) assert.equal(state.pageMap[key], undefined, key);
  assert.deepEqual(Object.keys(state.files).filter((f) => f.endsWith('attack.txt')), []);
  assert.ok(refused.length >= 2 && refused.every((s) => s === 403), JSON.stringify(refused));
  await page.close();

  // The control: the same requests from the server's own page go through.
  const own = await openPage(context, host, '/pub/sample/store2.htm');
  assert.equal(await own.evaluate(async () => (await fetch('/reqsavemap?OWNFETCH=1')).status), 200);
  assert.equal((await host.state()).pageMap.OWNFETCH, '1');
  await own.close();
});

test('a reload revalidates the enciphered files: 304 for the ETag the browser sends back', async () => {
  const { host, context } = cold;
  const page = await openPage(context, host, '/pub/sample/local.htm');
  // Each load ends once the page has its values (its own requests answered) and the style
  // sheet's answer has been seen.
  const done = () =>
    page.waitForFunction(() => document.getElementById('local-state').textContent === '完成', null, { polling: 50 });
  await done();
  // The skin style sheet (an enciphered type): Chromium revalidates it on a reload with the
  // ETag of its last answer (the stored file's date once it is in the cache). The page itself
  // is fetched again whole: Chromium sends no If-None-Match for a main document whose answer
  // was HTTP/1.0, the version every answer of the loopback server carries.
  const style = [];
  page.on('response', async (response) => {
    if (response.url().endsWith('/pub/skin/qzr.css')) {
      style.push({ status: response.status(), asked: (await response.request().allHeaders())['if-none-match'],
        etag: (await response.allHeaders()).etag });
    }
  });
  const styleAnswers = async (count) => {
    for (let i = 0; i < WAIT_MS / 20 && style.length < count; i++) await new Promise((r) => setTimeout(r, 20));
  };
  await page.reload();
  await done();
  await styleAnswers(1);
  await page.reload();
  await done();
  await styleAnswers(2);
  assert.equal(style.length, 2, JSON.stringify(style));
  const last = style[1];
  assert.equal(last.status, 304, JSON.stringify(style));
  assert.match(last.asked ?? '', /^\d+\.\d{6}$/);
  assert.equal(last.asked, style[0].etag ?? style[0].asked, 'the ETag of the previous answer came back');
  await page.close();
});

test('cold run: every page came from the download service into the cache with its CRC entry', async () => {
  const { sim, host } = cold;
  const state = await waitForState(host,
    (s) => samplePages.every(([, path]) => s.crcList[`${path}.d`] !== undefined), 'every page recorded');
  const log = sim.requestLog();
  for (const [, path] of samplePages) {
    assert.ok(state.files[`qzrSite${path}.d`] > 4, path);
    assert.ok(log.includes(`GET\\x20/download${path}.d\\x20`), path);
  }
  for (const asset of ['/pub/js/qzrweb.js', '/pub/skin/qzr.css']) {
    assert.ok(state.crcList[`${asset}.d`] !== undefined, asset);
  }
});

// ---- screenshots ------------------------------------------------------------------------

test('screenshots of every sample page on a phone and a tablet', async () => {
  const { host } = cold;
  for (const [device, options] of [['phone', phone], ['tablet', tablet]]) {
    const folder = join(OUT, device);
    mkdirSync(folder, { recursive: true });
    const context = await contextFor(host, options);
    const page = await context.newPage();
    for (const [name, path] of samplePages) {
      assert.equal((await page.goto(own(host, path))).status(), 200, path);
      await settled(page);
      await page.screenshot({ path: join(folder, `${name}.png`), fullPage: true });
    }
    await context.close();
  }
});

// ---- failures -----------------------------------------------------------------------------

test('with the simulator gone, a server request gets -100 and the status bar says why', async () => {
  const { sim, host, context } = cold;
  const page = await openPage(context, host, '/pub/sample/bridge.htm');
  assert.equal(await answerText(page, 'diag-errorno'), '0');
  await sim.stop();
  await page.click('#diag-send');
  assert.equal(await answerText(page, 'diag-errorno'), '-100');
  await waitForState(host, (s) => s.statusBar === '通讯失败,请确认您的网络状态并重试。', 'the status-bar text');
  await page.close();
});

// ---- the warm run -----------------------------------------------------------------------

test('warm run: the first-start copy serves the pages, the page changed on the server comes anew', async () => {
  const sim = await startSim('warm');
  const host = await startHost(sim, true);
  // The check (3010) named /pub/index.htm, whose newer version the server has: it is gone
  // from the cache and the list; the other copied pages stay.
  const state = await waitForState(host, (s) => s.crcList['/pub/index.htm.d'] === undefined, 'the changed page deleted');
  assert.ok(state.crcList['/service/index.htm.d'] !== undefined);
  assert.ok(state.crcList['/pub/sample/local.htm.d'] !== undefined);
  assert.equal(state.files['qzrSite/pub/index.htm.d'], undefined);

  const context = await contextFor(host);
  const page = await openPage(context, host, '/pub/index.htm');
  assert.equal(await page.textContent('#notice-version'), '公告版本 2');
  await page.close();
  await context.close();
  const log = sim.requestLog();
  assert.ok(log.includes('GET\\x20/download/pub/index.htm.d\\x20'), 'the changed page came from the server');
  assert.ok(!log.includes('GET\\x20/download/service/index.htm.d'), 'the index came from the copy');
  await host.command('quit');
  await host.stop();
  await sim.stop();
});
