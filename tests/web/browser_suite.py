#!/usr/bin/python3
"""The browser view in Debian's headless Chromium, against the real server.

Usage: browser_suite.py ZELVANE_CLI [--away SECONDS]

Starts `zelvane-cli serve` on loopback with the simulated recorder and a
data folder holding one recording, then checks in the browser: the page
loads with no console error, shows the recorder and a moving trace, lists
the recording and downloads its CSV byte for byte as `zelvane-cli export`
writes it, and a viewer away for a while comes back with no gap. Then the
refusals: the token, a foreign Host and Origin, other methods, paths out.
Everything goes to 127.0.0.1 and ends by itself.
"""
import argparse
import base64
import http.client
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

failures = []


def check(ok, what):
    print(("PASS   : " if ok else "FAIL!  : ") + what, flush=True)
    if not ok:
        failures.append(what)


def wait_for(predicate, seconds, step=0.1):
    end = time.time() + seconds
    while time.time() < end:
        try:
            value = predicate()
            if value:
                return value
        except Exception:  # the page is not there yet
            pass
        time.sleep(step)
    return None


def start_serve(cli, args, env):
    proc = subprocess.Popen([cli, "serve", "--listen", "127.0.0.1:0"] + args, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env, text=True)
    line = proc.stdout.readline()
    while line and not line.startswith("url: "):
        line = proc.stdout.readline()
    if not line:
        proc.kill()
        raise SystemExit("serve printed no url: " + proc.stderr.read())
    return proc, line.split(" ", 1)[1].strip()


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()


def raw(port, method, target, headers):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    conn.putrequest(method, target, skip_host=True, skip_accept_encoding=True)
    for k, v in headers.items():
        conn.putheader(k, v)
    conn.endheaders()
    status = conn.getresponse().status
    conn.close()
    return status


def browser(download_dir):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              "--window-size=420,900", "--lang=en-GB"):
        options.add_argument(a)
    options.add_experimental_option("prefs", {"download.default_directory": download_dir,
                                              "download.prompt_for_download": False,
                                              "intl.accept_languages": "en-GB,en"})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--away", type=float, default=3.0)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="zelvane-browser-")
    data = os.path.join(work, "dati")
    os.mkdir(data)
    downloads = os.path.join(work, "scaricati")
    os.mkdir(downloads)
    env = dict(os.environ, ZELVANE_WEB_SETTINGS=os.path.join(work, "Zelvane_web.ini"))

    rec_env = dict(env, ZELVANE_TEST_CLOCK_SPEED="100")
    recording = subprocess.run([args.cli, "record", "--seconds", "11", "--out", os.path.join(data, "prova.txt")],
                               env=rec_env, capture_output=True, text=True, check=True).stdout.strip()
    expected_csv = os.path.join(work, "atteso.csv")
    subprocess.run([args.cli, "export", recording, "--format", "csv", "--out", expected_csv], env=env,
                   capture_output=True, check=True)
    with open(expected_csv, "rb") as f:
        expected = f.read()
    name = os.path.basename(recording)

    serve, url = start_serve(args.cli, ["--recorder", "simulated", "--data", data], env)
    port = int(re.search(r":(\d+)/", url).group(1))
    driver = browser(downloads)
    try:
        driver.get(url)
        check(driver.execute_script("return document.documentElement.lang") == "en", "page in English as asked")
        card = wait_for(lambda: driver.find_element(By.CSS_SELECTOR, ".card.recorder h3"), 10)
        check(card is not None and "simulato" in card.text, "the recorder is shown by name")
        first = wait_for(lambda: driver.execute_script("return window.zelvane.drawnMs[0]"), 10)
        time.sleep(1.5)
        later = driver.execute_script("return window.zelvane.drawnMs[0]")
        check(first is not None and later is not None and later > first + 1000, "the trace moves")
        lit = driver.execute_script("""
            const c = document.querySelector('canvas.strip');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let green = 0, yellow = 0;
            for (let k = 0; k < d.length; k += 4) {
              if (d[k + 1] > 200 && d[k] < 60) green++;
              if (d[k] > 200 && d[k + 1] > 200 && d[k + 2] < 60) yellow++;
            }
            return [green, yellow];""")
        check(lit[0] > 0 and lit[1] > 0, "both channels drawn (%d and %d pixels)" % tuple(lit))

        item = wait_for(lambda: driver.find_element(By.CSS_SELECTOR, '.card.recording[data-name="%s"]' % name), 10)
        check(item is not None, "the recording is listed")
        overview = wait_for(lambda: driver.execute_script("""
            const c = document.querySelector('.card.recording canvas.overview');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            for (let k = 0; k < d.length; k += 4) if (d[k + 1] > 200 && d[k] < 60) return true;
            return false;"""), 10)
        check(bool(overview), "its overview is drawn")
        item.find_element(By.CSS_SELECTOR, "a.csv").click()
        saved = os.path.join(downloads, os.path.splitext(name)[0] + ".csv")
        got = wait_for(lambda: os.path.exists(saved) and open(saved, "rb").read(), 30)
        check(got == expected, "the CSV download is the one zelvane-cli export writes (%d bytes)" % len(expected))
        via_fetch = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch(arguments[0]).then(r => r.arrayBuffer()).then(b => {
              let s = ''; const u = new Uint8Array(b);
              for (let k = 0; k < u.length; k++) s += String.fromCharCode(u[k]);
              done(btoa(s)); });""", driver.find_element(By.CSS_SELECTOR, "a.csv").get_attribute("href"))
        check(base64.b64decode(via_fetch) == expected, "the same CSV through the page's own request")

        before = driver.execute_script("return window.zelvane.recorders[0].next")
        driver.execute_script("window.zelvane.reconnectAfter(arguments[0])", int(args.away * 1000))
        time.sleep(args.away + 2)
        after = driver.execute_script("return [window.zelvane.recorders[0].next, window.zelvane.gaps, window.zelvane.repeats]")
        check(after[0] >= before + int(args.away * 90), "readings of the time away came (%d to %d)" % (before, after[0]))
        check(after[1] == 0 and after[2] == 0, "no gap and nothing twice after %.0f s away" % args.away)

        errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
        check(not errors, "no console error: %s" % errors)

        host = "127.0.0.1:%d" % port
        check(raw(port, "GET", "/", {"Host": "evil.example:%d" % port}) == 403, "a foreign Host gets 403")
        check(raw(port, "GET", "/api/state", {"Host": host, "Origin": "http://evil.example"}) == 403,
              "a foreign Origin gets 403")
        check(raw(port, "POST", "/api/state", {"Host": host, "Content-Length": "0"}) == 405, "POST gets 405")
        check(raw(port, "GET", "/files/%2e%2e/Zelvane_web.ini", {"Host": host}) == 404, "encoded dots get 404")
        check(raw(port, "GET", "/files/../Zelvane_web.ini", {"Host": host}) == 404, "dots get 404")
    finally:
        stop(serve)

    # The token: a browser without it is refused; the link sets it and the page works.
    serve, url = start_serve(args.cli, ["--data", data, "--require-token"], env)
    port = int(re.search(r":(\d+)/", url).group(1))
    token = re.search(r'token="([^"]+)"', open(env["ZELVANE_WEB_SETTINGS"]).read()).group(1)
    try:
        host = "127.0.0.1:%d" % port
        check(raw(port, "GET", "/", {"Host": host}) == 401, "no token gets 401")
        check(raw(port, "GET", "/", {"Host": host, "Cookie": "zelvane_token=guess"}) == 403, "a wrong token gets 403")
        driver.get(url)
        check("Token required" in driver.find_element(By.TAG_NAME, "body").text, "the browser without the token is refused")
        driver.get(url + "?token=" + token)
        check(driver.current_url == url, "the link's token leaves the address")
        listed = wait_for(lambda: driver.find_element(By.CSS_SELECTOR, '.card.recording[data-name="%s"]' % name), 10)
        check(listed is not None, "with the token the page lists the recording")
    finally:
        driver.quit()
        stop(serve)
    out = serve.stdout.read() + serve.stderr.read()
    check(token not in out, "the token is not printed")

    shutil.rmtree(work, ignore_errors=True)
    print("Totals: %d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
