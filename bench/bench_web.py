#!/usr/bin/python3
"""Figures of the browser view, printed. Loopback only; every part ends by itself.

  latency  From a line written to a recorder's pseudo-terminal to its point
           drawn in headless Chromium: 95th percentile, with N recorders at
           R lines a second (one `zelvane-cli serve` recording them all, one
           browser window showing them all).
  viewers  CPU of `serve` (one recorder, recording) with no viewer and with
           20 live streams, in % of one core; then the same with both cores
           kept busy, and the recording checked: 0 readings lost, 0 jumps.
  flood    Refused junk (bad tokens, bad paths, foreign hosts, POSTs, garbage)
           at 1000 requests a second while recording and while a real viewer
           streams and polls: readings lost, and the viewer's answer times.

Usage: bench_web.py ZELVANE_CLI [--parts latency,viewers,flood] [--seconds S]
       [--recorders N] [--rate R] [--viewers V] [--flood-seconds S] [--flood-rate Q]
"""
import argparse
import http.client
import os
import re
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time


class Device:
    """A recorder on a pseudo-terminal sending `seq:v1,v2` lines at a steady rate."""

    def __init__(self, folder, name, rate, spike_every=0.5):
        self.master, slave = os.openpty()
        import tty
        tty.setraw(slave)
        self.path = os.path.join(folder, name)
        os.symlink(os.ttyname(slave), self.path)
        self.slave = slave
        self.rate = rate
        self.spike_every = spike_every
        self.spikes = []  # wall times spike lines were written
        self.sent = 0
        self.stopping = False
        self.thread = threading.Thread(target=self.run, daemon=True)

    def start(self):
        self.thread.start()

    def run(self):
        period = 1.0 / self.rate
        start = time.time()
        next_spike = start + 2.0
        seq = 0
        while not self.stopping:
            now = time.time()
            spike = now >= next_spike
            value = 1020 if spike else 200 + (seq % 50)
            # A spike carries its number on the second channel, so the page's spikes pair with these.
            tide = (len(self.spikes) % 256) * 4 if spike else 512
            line = b"%d:%d,%d\n" % (seq % 65536, value, tide)
            try:
                os.write(self.master, line)
            except OSError:
                return
            if spike:
                self.spikes.append(time.time())
                next_spike += self.spike_every
            seq += 1
            self.sent = seq
            target = start + seq * period
            delay = target - time.time()
            if delay > 0:
                time.sleep(delay)

    def stop(self):
        self.stopping = True
        self.thread.join(2)


def serve(cli, args, env):
    proc = subprocess.Popen([cli, "serve", "--listen", "127.0.0.1:0"] + args, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env, text=True)
    url = None
    recording = None
    while url is None or ("--out" in args and recording is None):
        line = proc.stdout.readline()
        if not line:
            raise SystemExit("serve did not start: " + proc.stderr.read())
        if line.startswith("url: "):
            url = line.split(" ", 1)[1].strip()
        if line.startswith("recording: "):
            recording = line.split(" ", 1)[1].strip()
    port = int(re.search(r":(\d+)/", url).group(1))
    return proc, url, port, recording


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(15)
    except subprocess.TimeoutExpired:
        proc.kill()
    return proc.stderr.read()


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_percent(pid, seconds):
    c0, t0 = cpu_seconds(pid), time.time()
    time.sleep(seconds)
    return 100.0 * (cpu_seconds(pid) - c0) / (time.time() - t0)


class Viewer(threading.Thread):
    """A live stream read as fast as it comes, counting its bytes."""

    def __init__(self, port, extra=b""):
        super().__init__(daemon=True)
        self.port = port
        self.extra = extra
        self.bytes = 0
        self.stopping = False

    def run(self):
        s = socket.create_connection(("127.0.0.1", self.port))
        s.sendall(b"GET /api/live HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n%s\r\n" % (self.port, self.extra))
        s.settimeout(0.5)
        while not self.stopping:
            try:
                chunk = s.recv(65536)
            except socket.timeout:
                continue
            if not chunk:
                break
            self.bytes += len(chunk)
        s.close()


def check_recording(cli, recording):
    out = subprocess.run([cli, "check", recording], capture_output=True, text=True).stdout
    facts = dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)
    return facts


def spinners(n):
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(n)]


def part_latency(a, work, env):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for x in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
              "--disable-backgrounding-occluded-windows", "--window-size=1000,3200"):
        options.add_argument(x)
    devices = []
    args = ["--data", work]
    for k in range(a.recorders):
        d = Device(work, "rec%d" % k, a.rate)
        d.start()
        devices.append(d)
        args += ["--recorder", "R%d=serial:%s" % (k, d.path)]
    # One serve with every recorder, as a greenhouse machine runs, and one
    # page showing them all; the page numbers the recorders in the order given.
    server = serve(a.cli, args, env)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    hook = """
        window.zelvane.spikes = {}; window.zelvane.checked = {};
        window.zelvane.drawHook = (id, r) => {
          const z = window.zelvane, now = Date.now();
          if (!(id in z.checked)) { z.checked[id] = r.t.length; z.spikes[id] = []; return; } // drawn before we watched
          for (let k = Math.max(z.checked[id], r.start); k < r.t.length; k++) if (r.i[k] === 255) z.spikes[id].push([r.a[k], now]);
          z.checked[id] = r.t.length;
        };"""
    driver.get(server[1])
    time.sleep(1)
    driver.execute_script(hook)
    time.sleep(a.seconds)
    delays = []
    drawn_all = driver.execute_script("return window.zelvane.spikes")
    for index, d in enumerate(devices):
        drawn = drawn_all.get(str(index), [])
        written = list(d.spikes)
        for number, at in drawn:
            at /= 1000.0
            # The latest spike of that number written before it was drawn.
            times = [w for i, w in enumerate(written) if i % 256 == number and w <= at + 0.05]
            if times:
                delays.append(at - times[-1])
    driver.quit()
    stop(server[0])
    for d in devices:
        d.stop()
    delays.sort()
    if not delays:
        print("latency: no spike drawn")
        return
    p95 = delays[int(0.95 * (len(delays) - 1))]
    print("latency_recorders: %d" % a.recorders)
    print("latency_lines_per_s: %g" % a.rate)
    print("latency_samples: %d" % len(delays))
    print("latency_median_ms: %.0f" % (1000 * statistics.median(delays)))
    print("latency_p95_ms: %.0f" % (1000 * p95))
    print("latency_max_ms: %.0f" % (1000 * delays[-1]))


def part_viewers(a, work, env):
    for busy in (0, 2):
        d = Device(work, "view%d" % busy, a.rate)
        d.start()
        proc, _, port, recording = serve(a.cli, ["--recorder", "serial:" + d.path,
                                                  "--out", os.path.join(work, "viewers%d.txt" % busy)], env)
        spin = spinners(busy)
        time.sleep(2)
        idle = cpu_percent(proc.pid, a.seconds)
        viewers = [Viewer(port) for _ in range(a.viewers)]
        for v in viewers:
            v.start()
        time.sleep(1)
        watched = cpu_percent(proc.pid, a.seconds)
        for v in viewers:
            v.stopping = True
        for s in spin:
            s.kill()
        err = stop(proc)
        d.stop()
        facts = check_recording(a.cli, recording)
        tag = "viewers_busy%d" % busy
        print("%s_cpu_no_viewer_pct: %.2f" % (tag, idle))
        print("%s_cpu_%d_viewers_pct: %.2f" % (tag, a.viewers, watched))
        print("%s_viewers_cost_pct: %.2f" % (tag, watched - idle))
        print("%s_viewer_bytes_min: %d" % (tag, min(v.bytes for v in viewers)))
        print("%s_readings: %s" % (tag, facts.get("readings", "?")))
        print("%s_lost_readings: %s" % (tag, facts.get("lost_readings", "?")))
        print("%s_unknown_jumps: %s" % (tag, facts.get("unknown_jumps", "?")))
        if "warning" in err:
            print("%s_warnings: %s" % (tag, " / ".join(l for l in err.splitlines() if "warning" in l)))


JUNK = [
    b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nCookie: zelvane_token=guess\r\n\r\n",
    b"GET /files/%%2e%%2e/%%2e%%2e/etc/passwd HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n",
    b"GET /api/state HTTP/1.1\r\nHost: evil.example:%d\r\n\r\n",
    b"POST /api/state HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Length: 5\r\n\r\nhello",
    b"\x16\x03\x01 not http at all %d\r\n\r\n",
]


def part_flood(a, work, env):
    d = Device(work, "flood", a.rate)
    d.start()
    proc, _, port, recording = serve(a.cli, ["--recorder", "serial:" + d.path, "--require-token",
                                              "--out", os.path.join(work, "flood.txt")], env)
    token = re.search(r'token="([^"]+)"', open(env["ZELVANE_WEB_SETTINGS"]).read()).group(1)
    viewer = Viewer(port, b"Cookie: zelvane_token=" + token.encode() + b"\r\n")
    viewer.start()
    answers = {}
    lock = threading.Lock()
    stop_at = time.time() + a.flood_seconds
    threads = 4

    def flood(k):
        period = threads / a.flood_rate
        n = 0
        start = time.time()
        while time.time() < stop_at:
            raw = JUNK[(n * threads + k) % len(JUNK)] % port
            try:
                s = socket.create_connection(("127.0.0.1", port), timeout=2)
                s.sendall(raw)
                reply = s.recv(64)
                s.close()
                code = reply[9:12].decode(errors="replace") if reply.startswith(b"HTTP/1.1 ") else "closed"
            except OSError as e:
                code = type(e).__name__
            with lock:
                answers[code] = answers.get(code, 0) + 1
            n += 1
            delay = start + n * period - time.time()
            if delay > 0:
                time.sleep(delay)

    workers = [threading.Thread(target=flood, args=(k,)) for k in range(threads)]
    for w in workers:
        w.start()
    polls = []
    while time.time() < stop_at:
        t0 = time.time()
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
        conn.request("GET", "/api/state", headers={"Cookie": "zelvane_token=" + token})
        ok = conn.getresponse().status == 200
        conn.close()
        polls.append((time.time() - t0, ok))
        time.sleep(0.5)
    for w in workers:
        w.join()
    bytes_before = viewer.bytes
    time.sleep(1)
    streaming = viewer.bytes > bytes_before
    viewer.stopping = True
    stop(proc)
    d.stop()
    facts = check_recording(a.cli, recording)
    total = sum(answers.values())
    print("flood_seconds: %g" % a.flood_seconds)
    print("flood_requests: %d" % total)
    print("flood_requests_per_s: %.0f" % (total / a.flood_seconds))
    print("flood_answers: %s" % ", ".join("%s=%d" % kv for kv in sorted(answers.items())))
    print("flood_viewer_polls: %d" % len(polls))
    print("flood_viewer_polls_ok: %d" % sum(1 for _, ok in polls if ok))
    print("flood_viewer_poll_max_ms: %.0f" % (1000 * max(t for t, _ in polls)))
    print("flood_viewer_still_streaming: %s" % ("yes" if streaming else "no"))
    print("flood_readings: %s" % facts.get("readings", "?"))
    print("flood_lost_readings: %s" % facts.get("lost_readings", "?"))
    print("flood_unknown_jumps: %s" % facts.get("unknown_jumps", "?"))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("cli")
    p.add_argument("--parts", default="latency,viewers,flood")
    p.add_argument("--seconds", type=float, default=15)
    p.add_argument("--recorders", type=int, default=8)
    p.add_argument("--rate", type=float, default=100)
    p.add_argument("--viewers", type=int, default=20)
    p.add_argument("--flood-seconds", type=float, default=60)
    p.add_argument("--flood-rate", type=float, default=1000)
    a = p.parse_args()
    work = tempfile.mkdtemp(prefix="zelvane-bench-web-")
    env = dict(os.environ, ZELVANE_WEB_SETTINGS=os.path.join(work, "Zelvane_web.ini"))
    parts = a.parts.split(",")
    if "latency" in parts:
        part_latency(a, work, env)
    if "viewers" in parts:
        part_viewers(a, work, env)
    if "flood" in parts:
        part_flood(a, work, env)
    import shutil
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
