"""A kdx serve started on a free loopback port for one test class, and ended with everything it started."""
import atexit
import http.client
import json
import os
import re
import shutil
import signal
import socket
import ssl
import subprocess
import tempfile
import threading
import time

# A PDF carries its date; the server's and kdx render's are pinned alike, so their bytes compare.
os.environ["SOURCE_DATE_EPOCH"] = "1700000000"
KDX = os.environ.get("KDX_COMMAND", "kdx")
SOURCE = os.environ.get("KDX_SOURCE_DIR", ".")
CHART = os.path.join(SOURCE, "bench", "kdx_bars200.json")
SMALL = os.path.join(SOURCE, "examples", "twenty_bars.json")
DATA = os.path.join(SOURCE, "examples", "prices.csv")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)


class Certificates:
    """A throwaway root, an intermediate it signs and a certificate for 127.0.0.1 the intermediate signs,
    made once: `chain` holds the certificate then the intermediate, `key` its key; clients trust `root` alone."""
    made = None

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="kdx-tls-")
        atexit.register(shutil.rmtree, self.dir, True)
        d = self.dir
        for name, text in [("ca.ext", "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
                                      "subjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n"),
                           ("leaf.ext", "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\n"
                                        "extendedKeyUsage=serverAuth\nsubjectKeyIdentifier=hash\n"
                                        "authorityKeyIdentifier=keyid\n")]:
            with open(os.path.join(d, name), "w") as f:
                f.write(text)
        for name in ["root", "intermediate", "leaf", "other"]:
            openssl("genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", name + ".key", cwd=d)
            os.chmod(os.path.join(d, name + ".key"), 0o600)
        openssl("req", "-x509", "-new", "-key", "root.key", "-subj", "/CN=KDX test root", "-days", "2",
                "-out", "root.pem", cwd=d)
        for name, issuer, ext, serial in [("intermediate", "root", "ca.ext", "2"), ("leaf", "intermediate", "leaf.ext", "3")]:
            openssl("req", "-new", "-key", name + ".key", "-subj", "/CN=KDX test " + name, "-out", name + ".csr", cwd=d)
            openssl("x509", "-req", "-in", name + ".csr", "-CA", issuer + ".pem", "-CAkey", issuer + ".key",
                    "-set_serial", serial, "-days", "2", "-extfile", ext, "-out", name + ".pem", cwd=d)
        self.root = os.path.join(d, "root.pem")
        self.chain = os.path.join(d, "chain.pem")
        with open(self.chain, "wb") as f:
            f.write(read(os.path.join(d, "leaf.pem")) + read(os.path.join(d, "intermediate.pem")))
        self.key = os.path.join(d, "leaf.key")
        self.other_key = os.path.join(d, "other.key")  # a key of no certificate here

    @classmethod
    def get(cls):
        if cls.made is None:
            cls.made = Certificates()
        return cls.made

    def client(self):
        """A client's context that trusts the root alone and checks the name, as a browser would."""
        context = ssl.create_default_context(cafile=self.root)
        context.set_alpn_protocols(["h2", "http/1.1"])
        return context


class Server:
    """With tls, the server has the test certificate and key, and its clients check them."""

    def __init__(self, *args, env=None, listen="127.0.0.1:0", tls=False):
        self.lines = []
        self.context = None
        if tls:
            certificates = Certificates.get()
            self.context = certificates.client()
            args = (*args, "--tls-cert", certificates.chain, "--tls-key", certificates.key)
        self.process = subprocess.Popen([KDX, "serve", "--listen", listen, *args], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True,
                                        env=env)
        self.port = None
        started = threading.Event()

        def collect():
            for raw in self.process.stderr:
                line = raw.decode("utf-8", "replace").rstrip("\n")
                self.lines.append(line)
                m = re.search(r"listening on (https?)://127\.0\.0\.1:(\d+) ", line)
                if m and (m.group(1) == "https") == (self.context is not None):
                    self.port = int(m.group(2))
                    started.set()
            started.set()

        self.reader = threading.Thread(target=collect, daemon=True)
        self.reader.start()
        if not started.wait(60) or self.port is None:
            self.kill()
            raise RuntimeError("kdx serve did not start: " + "\n".join(self.lines))

    def connection(self, timeout=60):
        if self.context:
            return http.client.HTTPSConnection("127.0.0.1", self.port, timeout=timeout, context=self.context)
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)

    def wrap(self, s):
        """`s`, connected to the server, as its client speaks to it: through TLS when the server has it."""
        return self.context.wrap_socket(s, server_hostname="127.0.0.1") if self.context else s

    def connect(self, timeout=30):
        return self.wrap(socket.create_connection(("127.0.0.1", self.port), timeout=timeout))

    def request(self, method, path, body=None, headers=None, timeout=60):
        c = self.connection(timeout)
        try:
            c.request(method, path, body=body, headers=headers or {})
            r = c.getresponse()
            return r.status, r.getheader("Content-Type"), r.read()
        finally:
            c.close()

    def render(self, query="", body=None, content_type="application/json", headers=None, timeout=60):
        h = {"Content-Type": content_type}
        h.update(headers or {})
        return self.request("POST", "/render" + query, body if body is not None else read(CHART), h, timeout)

    def metric(self, name):
        _, _, text = self.request("GET", "/metrics")
        m = re.search(r"^" + re.escape(name) + r" (\S+)$", text.decode(), re.M)
        return float(m.group(1)) if m else None

    def descendants(self):
        """Pids of the server's spawner and workers, by walking the process tree."""
        found, todo = [], [self.process.pid]
        while todo:
            pid = todo.pop()
            try:
                with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                    kids = [int(k) for k in f.read().split()]
            except OSError:
                kids = []
            found += kids
            todo += kids
        return found

    def workers(self, count=None):
        """The workers' pids; with `count`, once that many have named themselves."""
        deadline = time.time() + 10
        while True:
            found = [p for p in self.descendants() if comm(p) == "kdx-worker"]
            if count is None or len(found) == count or time.time() > deadline:
                return found
            time.sleep(0.01)

    def group_alive(self):
        pids = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    if os.getpgid(int(entry)) == self.process.pid and not zombie(int(entry)):
                        pids.append(int(entry))
                except OSError:
                    pass
        return pids

    def kill(self):
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait(10)
        self.process.stderr.close()
        deadline = time.time() + 5
        while self.group_alive() and time.time() < deadline:
            time.sleep(0.05)


def comm(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return ""


def zombie(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def kdx(*args, stdin=None):
    with open(stdin or os.devnull, "rb") as f:
        return subprocess.run([KDX, *args], stdin=f, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True).stdout


def raw_exchange(server, data, timeout=30):
    """Sends raw bytes and reads until the server closes; the status and the whole answer."""
    s = server.connect(timeout)
    try:
        s.sendall(data)
        answer = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            answer += chunk
    finally:
        s.close()
    return status_of(answer), answer


def status_of(answer):
    m = re.match(rb"HTTP/1\.1 (\d{3}) ", answer)
    return int(m.group(1)) if m else None


def body_of(answer):
    return answer.split(b"\r\n\r\n", 1)[1] if b"\r\n\r\n" in answer else b""


def error_of(body):
    j = json.loads(body)
    assert isinstance(j["error"], str) and j["error"], j
    return j
