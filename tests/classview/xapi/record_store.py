#!/usr/bin/python3
"""A small learning record store for the tests, on 127.0.0.1.

record_store.py DIR CREDENTIALS [FAILURES] [--host ADDRESS] [--status N] [--redirect URL]
[--tls CERT KEY]: listens on a free port of ADDRESS (127.0.0.1), written to DIR/port;
takes statements POSTed (a list) or PUT (?statementId=) to /xapi/statements with Basic
CREDENTIALS ("key:secret") and version 1.0.3. A statement ID it has already makes a POST
answer 409 and a PUT 409. The first FAILURES requests are answered 503. Every request
is logged to DIR/requests.log (method, path, status, statement IDs; never the headers).
With --status every later request is answered N; with --redirect, 307 to URL and the
request's path; with --tls, https with that certificate."""
import argparse
import base64
import http.server
import json
import os
import ssl
import sys
import urllib.parse

parser = argparse.ArgumentParser()
parser.add_argument("directory")
parser.add_argument("credentials")
parser.add_argument("failures", nargs="?", type=int, default=0)
parser.add_argument("--host", default="127.0.0.1")
parser.add_argument("--status", type=int, default=0)
parser.add_argument("--redirect", default="")
parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
options = parser.parse_args()
directory, credentials, failures = options.directory, options.credentials, options.failures
stored = {}
expected = "Basic " + base64.b64encode(credentials.encode()).decode()


class Store(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body=b""):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_statements(self, method):
        global failures
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length)
        url = urllib.parse.urlparse(self.path)
        ids = []
        status = 0
        if failures > 0:
            failures -= 1
            status = 503
        elif options.redirect:
            status = 307
        elif options.status:
            status = options.status
        elif self.headers.get("Authorization") != expected:
            status = 401
        elif self.headers.get("X-Experience-API-Version") != "1.0.3":
            status = 400
        elif url.path != "/xapi/statements":
            status = 404
        else:
            data = json.loads(body)
            if method == "PUT":
                data = [data]
                wanted = urllib.parse.parse_qs(url.query).get("statementId", [""])[0]
                if data[0].get("id") != wanted:
                    status = 400
            ids = [s["id"] for s in data]
            if status == 0:
                if any(i in stored for i in ids):
                    status = 409
                else:
                    for s in data:
                        stored[s["id"]] = s
                    status = 200 if method == "POST" else 204
        with open(os.path.join(directory, "requests.log"), "a") as log:
            log.write("%s %s %d %s\n" % (method, url.path, status, ",".join(ids)))
        if status == 307:
            self.send_response(307)
            self.send_header("Location", options.redirect + self.path)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif status == 200:
            self.answer(200, json.dumps(ids).encode())
        else:
            self.answer(status)

    def do_POST(self):
        self.handle_statements("POST")

    def do_PUT(self):
        self.handle_statements("PUT")


server = http.server.HTTPServer((options.host, 0), Store)
if options.tls:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options.tls[0], options.tls[1])
    server.socket = context.wrap_socket(server.socket, server_side=True)
with open(os.path.join(directory, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(directory, "port.tmp"), os.path.join(directory, "port"))
server.serve_forever()
