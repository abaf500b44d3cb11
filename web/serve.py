#!/usr/bin/env python3
"""Serves the browser build's folder (build-web/site) the way a web host should.

- Files that gain from compression are sent gzipped: the site finishing step
  keeps a NAME.gz beside each of them, sent with Content-Encoding: gzip to a
  browser that accepts it. The .gz copies are never served by their own name.
- Correct types for what browsers are strict about: application/wasm (else no
  streaming compile), application/manifest+json.
- Every response must be revalidated (Cache-Control: no-cache, ETag), so a new
  build is seen at once; the service worker is what makes the game work offline.
- Binds 127.0.0.1 unless told otherwise: a page on localhost is a secure context,
  so its service worker and the motion sensor work. --https serves the local
  network over TLS with a certificate made here (openssl) on first use, because
  a phone only grants those to an https page.

Each request is logged as one line, "serve: GET /path 200 gzip bytes=N", which
the browser tests read to count what went over the wire.

  serve.py SITE [--port N] [--bind ADDRESS] [--https CERT_FOLDER]
"""
import argparse
import email.utils
import http.server
import os
import socket
import ssl
import subprocess
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".css": "text/css; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
}


class SiteHandler(http.server.BaseHTTPRequestHandler):
    site = "."
    protocol_version = "HTTP/1.1"
    server_version = "velmora-serve"

    def do_GET(self):
        self.respond(send_body=True)

    def do_HEAD(self):
        self.respond(send_body=False)

    def respond(self, send_body):
        path = self.file_for(self.path)
        if path is None:
            self.send_error(404)
            return
        encoding = None
        sent = path
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(path + ".gz"):
            encoding, sent = "gzip", path + ".gz"
        stat = os.stat(sent)
        tag = '"%x-%x-%s"' % (stat.st_mtime_ns, stat.st_size, encoding or "identity")
        unchanged = self.headers.get("If-None-Match") == tag
        self.send_response(304 if unchanged else 200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header("Vary", "Accept-Encoding")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if not unchanged:
            self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        sent_bytes = 0
        if send_body and not unchanged:
            with open(sent, "rb") as f:
                sent_bytes = self.copy(f)
        self.log_line(sent_bytes, encoding)

    def copy(self, f):
        total = 0
        while chunk := f.read(1 << 16):
            self.wfile.write(chunk)
            total += len(chunk)
        return total

    def file_for(self, url_path):
        """The file a request names inside the site, or None: no folder
        listings, no way out of the folder, no .gz copies by name."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(url_path).path)
        if path.endswith("/"):
            path += "index.html"
        parts = [p for p in path.split("/") if p]
        if any(p in (".", "..") or "\\" in p or "\0" in p for p in parts) or path.endswith(".gz"):
            return None
        full = os.path.join(self.site, *parts)
        return full if os.path.isfile(full) else None

    def log_line(self, sent_bytes, encoding):
        print("serve: %s %s %d %s bytes=%d" % (self.command, self.path, self._status, encoding or "identity", sent_bytes),
              file=sys.stderr, flush=True)

    def send_response(self, code, message=None):
        self._status = code
        super().send_response(code, message)

    def log_message(self, format, *args):
        if getattr(self, "_status", 200) >= 400:
            print("serve: " + format % args, file=sys.stderr, flush=True)


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser that closes a connection mid-download (a reload, a closed
        # tab) is no fault of the server's.
        if not isinstance(sys.exc_info()[1], (ConnectionError, ssl.SSLError)):
            super().handle_error(request, client_address)


def lan_address():
    """The address this machine has on the network its default route leads to
    (a UDP socket is only pointed there; nothing is sent)."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.connect(("192.0.2.1", 9))  # a documentation address: never answered
            return s.getsockname()[0]
        except OSError:
            return "127.0.0.1"


def certificate(folder, address):
    """A self-signed certificate for this machine's LAN address and localhost,
    made once and kept in folder (the private key readable by its owner only)."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    stamp = os.path.join(folder, "address")
    if os.path.isfile(cert) and os.path.isfile(key) and os.path.isfile(stamp) and open(stamp).read() == address:
        return cert, key
    os.makedirs(folder, mode=0o700, exist_ok=True)
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "365",
                    "-keyout", key, "-out", cert, "-subj", "/CN=Velmora local test server",
                    "-addext", "subjectAltName=IP:%s,IP:127.0.0.1,DNS:localhost" % address],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.chmod(key, 0o600)
    with open(stamp, "w") as f:
        f.write(address)
    return cert, key


def main():
    parser = argparse.ArgumentParser(description="Serves the browser build's folder.")
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    parser.add_argument("--bind", help="address to listen on (127.0.0.1; with --https every address)")
    parser.add_argument("--https", metavar="CERT_FOLDER", help="serve over TLS with a certificate kept here")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        parser.error("%s has no index.html: build it with scripts/web_build.sh" % args.site)

    SiteHandler.site = os.path.abspath(args.site)
    bind = args.bind or ("0.0.0.0" if args.https else "127.0.0.1")
    server = SiteServer((bind, args.port), SiteHandler)
    port = server.server_address[1]
    if args.https:
        address = lan_address()
        cert, key = certificate(args.https, address)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        # The handshake runs in the request's thread, so a client that never
        # finishes one holds up no one else.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
        print("serve: a phone on this network opens https://%s:%d/ (accept the certificate warning once)"
              % (address, port), flush=True)
        print("serve: this machine opens https://localhost:%d/" % port, flush=True)
    else:
        print("serve: http://127.0.0.1:%d/" % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
