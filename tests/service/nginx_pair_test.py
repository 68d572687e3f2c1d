"""Two kdx serve instances behind nginx with the repository's config, on loopback; one is killed
under load, and no request is lost beyond those in flight at that moment."""
import http.client
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from serving import SMALL, SOURCE, Server, read

NGINX = shutil.which("nginx") or ("/usr/sbin/nginx" if os.path.exists("/usr/sbin/nginx") else None)


def free_ports(n):
    socks = [socket.socket() for _ in range(n)]
    for s in socks:
        s.bind(("127.0.0.1", 0))
    ports = [s.getsockname()[1] for s in socks]
    for s in socks:
        s.close()
    return ports


def main():
    if not NGINX:
        print("nginx is not installed: the pair behind it cannot be shown")
        return 77
    front, a, b = free_ports(3)
    tmp = tempfile.mkdtemp(prefix="kdx-nginx-")
    servers, nginx = [], None
    try:
        config = read(os.path.join(SOURCE, "packaging", "nginx-kdx.conf")).decode()
        config = config.replace("127.0.0.1:8080", "127.0.0.1:%d" % front)
        config = config.replace("127.0.0.1:8081", "127.0.0.1:%d" % a).replace("127.0.0.1:8082", "127.0.0.1:%d" % b)
        assert str(front) in config and str(a) in config and str(b) in config
        with open(os.path.join(tmp, "kdx.conf"), "w") as f:
            f.write(config)
        with open(os.path.join(tmp, "nginx.conf"), "w") as f:
            f.write("daemon off;\nmaster_process off;\npid %s/nginx.pid;\nerror_log %s/error.log;\n"
                    "events { worker_connections 1024; }\nhttp {\n access_log off;\n"
                    " client_body_temp_path %s/body;\n proxy_temp_path %s/proxy;\n fastcgi_temp_path %s/fastcgi;\n"
                    " uwsgi_temp_path %s/uwsgi;\n scgi_temp_path %s/scgi;\n include %s/kdx.conf;\n}\n"
                    % ((tmp,) * 8))
        servers = [PortServer(a), PortServer(b)]
        nginx = subprocess.Popen([NGINX, "-p", tmp, "-c", os.path.join(tmp, "nginx.conf")], stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", front), timeout=1).close()
                break
            except OSError:
                time.sleep(0.05)
        chart = read(SMALL)
        want = servers[1].render("", chart)[2]

        lock = threading.Lock()
        outcomes = []  # (start, end, ok)
        in_flight = [0]
        stop_at = time.time() + 4.0

        def client():
            c = None
            while time.time() < stop_at:
                start = time.time()
                with lock:
                    in_flight[0] += 1
                ok = False
                try:
                    if c is None:
                        c = http.client.HTTPConnection("127.0.0.1", front, timeout=20)
                    c.request("POST", "/render", chart, {"Content-Type": "application/json"})
                    r = c.getresponse()
                    ok = r.status == 200 and r.read() == want
                except (OSError, http.client.HTTPException):
                    c = None
                with lock:
                    in_flight[0] -= 1
                    outcomes.append((start, time.time(), ok))

        threads = [threading.Thread(target=client) for _ in range(16)]
        for t in threads:
            t.start()
        time.sleep(1.5)
        with lock:
            flying = in_flight[0]
            killed_at = time.time()
        os.killpg(servers[0].server.process.pid, signal.SIGKILL)
        for t in threads:
            t.join()
        failed = [o for o in outcomes if not o[2]]
        before = [o for o in outcomes if o[1] < killed_at]
        after = [o for o in outcomes if o[0] > killed_at + 0.5]
        print("%d requests, %d before the kill, %d after it; %d in flight at the kill, %d failed"
              % (len(outcomes), len(before), len(after), flying, len(failed)))
        problems = []
        if len(failed) > flying:
            problems.append("%d requests failed, more than the %d in flight" % (len(failed), flying))
        if any(not o[2] for o in after):
            problems.append("requests failed well after the kill")
        if len(before) < 20 or len(after) < 20:
            problems.append("too little load to show anything")
        served_b = sum(1 for l in servers[1].server.lines if '"POST /render"' in l)
        if served_b < len(after):
            problems.append("the surviving instance logged %d requests, fewer than the %d after the kill"
                            % (served_b, len(after)))
        for p in problems:
            print("FAIL: " + p)
        return 1 if problems else 0
    finally:
        if nginx:
            nginx.send_signal(signal.SIGQUIT)
            try:
                nginx.wait(5)
            except subprocess.TimeoutExpired:
                nginx.kill()
                nginx.wait()
        for s in servers:
            s.server.kill()
        shutil.rmtree(tmp, ignore_errors=True)


class PortServer:
    """A kdx serve on a given loopback port."""

    def __init__(self, port):
        self.server = Server("--workers", "3", listen="127.0.0.1:%d" % port)

    def render(self, *args, **kwargs):
        return self.server.render(*args, **kwargs)


if __name__ == "__main__":
    sys.exit(main())
