#!/usr/bin/env python3
"""Test fixtures of the update checker.

  loopback.py make DIR    throwaway certificate authorities, a server certificate for
                          127.0.0.1, a tiny PE file signed and unsigned (one signer's
                          certificate names an unreachable CRL distribution point)
  loopback.py serve DIR   an HTTPS server on 127.0.0.1 and a plain HTTP one (their ports
                          printed on the first line)
                          that answers from DIR/routes.json, read at every request, and
                          logs each request to DIR/requests.log (the raw path and the
                          headers, tab-separated, a line each); it ends when its
                          standard input closes (the test process has ended) or after
                          15 minutes

A route maps the raw request path to an answer:
  status     (200)           headers   [[name, value], ...]
  body       text (UTF-8)    body_hex  bytes in hex    body_file  a file of DIR
  length     true: a Content-Length of the body (default); false: none, the body
             ends when the connection closes; a string: that header value
  length_name  the header's spelling ("Content-Length")
  delay      seconds to wait before answering at all
  parts      [[bytes, gate], ...]: send that many more bytes of the body, then wait
             until the file DIR/gate exists (gate null: go on); the rest of the body
             is not sent, the connection closes after the last part
"""
import http.server
import json
import os
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def tiny_pe():
    """A minimal 32-bit PE image: headers and one section holding a return."""
    file_align, sect_align = 0x200, 0x1000
    dos = b'MZ' + b'\0' * 0x3a + struct.pack('<I', 0x40)
    coff = struct.pack('<HHIIIHH', 0x14c, 1, 0, 0, 0, 224, 0x0102)
    opt = struct.pack('<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII',
                      0x10b, 14, 0, file_align, 0, 0, 0x1000, 0x1000, 0x1000, 0x400000,
                      sect_align, file_align, 4, 0, 0, 0, 4, 0, 0,
                      0x2000, 0x200, 0, 2, 0, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    opt += b'\0' * (16 * 8)
    sect = struct.pack('<8sIIIIIIHHI', b'.text', 0x1000, 0x1000, file_align, file_align,
                       0, 0, 0, 0, 0x60000020)
    head = dos + b'PE\0\0' + coff + opt + sect
    head += b'\0' * (file_align - len(head))
    return head + b'\xc3' + b'\0' * (file_align - 1)


def make_ca(d, name, cn):
    run('openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '3',
        '-keyout', f'{d}/{name}.key', '-out', f'{d}/{name}.pem', '-subj', f'/CN={cn}',
        '-addext', 'basicConstraints=critical,CA:TRUE',
        '-addext', 'keyUsage=critical,keyCertSign,cRLSign')


def make_leaf(d, name, ca, cn, extensions):
    ext = f'{d}/{name}.ext'
    with open(ext, 'w') as f:
        f.write(extensions)
    run('openssl', 'req', '-newkey', 'rsa:2048', '-nodes', '-keyout', f'{d}/{name}.key',
        '-out', f'{d}/{name}.csr', '-subj', f'/CN={cn}')
    run('openssl', 'x509', '-req', '-in', f'{d}/{name}.csr', '-CA', f'{d}/{ca}.pem',
        '-CAkey', f'{d}/{ca}.key', '-set_serial', str(int(time.time() * 1000)),
        '-days', '2', '-out', f'{d}/{name}.pem', '-extfile', ext)


def sign(d, signer, src, out):
    run('osslsigncode', 'sign', '-certs', f'{d}/{signer}.pem', '-key', f'{d}/{signer}.key',
        '-in', f'{d}/{src}', '-out', f'{d}/{out}')


def make(d):
    os.makedirs(d, exist_ok=True)
    make_ca(d, 'ca', 'Loopback Test CA')
    make_ca(d, 'other', 'Unrelated Test CA')
    make_leaf(d, 'server', 'ca', '127.0.0.1',
              'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n'
              'extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n')
    signing = ('basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n'
               'extendedKeyUsage=codeSigning\n')
    make_leaf(d, 'signer', 'ca', 'Loopback Test Signer', signing)
    make_leaf(d, 'stranger', 'other', 'Unrelated Test Signer', signing)
    # A signer whose certificate names a CRL distribution point that cannot be reached.
    probe = socket.socket()
    probe.bind(('127.0.0.1', 0))
    closed = probe.getsockname()[1]
    probe.close()
    make_leaf(d, 'cdp-signer', 'ca', 'Loopback Test Signer With CRL Point',
              signing + f'crlDistributionPoints=URI:http://127.0.0.1:{closed}/ca.crl\n')
    with open(f'{d}/unsigned.exe', 'wb') as f:
        f.write(tiny_pe())
    sign(d, 'signer', 'unsigned.exe', 'signed.exe')
    sign(d, 'stranger', 'unsigned.exe', 'foreign.exe')
    sign(d, 'cdp-signer', 'unsigned.exe', 'crl-point.exe')
    data = bytearray(open(f'{d}/signed.exe', 'rb').read())
    data[0x200] ^= 0xff  # the code itself, covered by the signature's digest
    with open(f'{d}/tampered.exe', 'wb') as f:
        f.write(data)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    directory = '.'

    def log_message(self, *args):
        pass

    def do_GET(self):
        d = self.directory
        with open(os.path.join(d, 'requests.log'), 'a') as log:
            fields = [self.path] + [f'{k.lower()}: {v}' for k, v in self.headers.items()]
            log.write('\t'.join(fields) + '\n')
        try:
            with open(os.path.join(d, 'routes.json')) as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        route = routes.get(self.path)
        if route is None:
            route = {'status': 404, 'headers': [['Content-Type', 'text/html']],
                     'body': '<html><body><h1>404 Not Found</h1></body></html>'}
        time.sleep(route.get('delay', 0))
        if 'body_file' in route:
            with open(os.path.join(d, route['body_file']), 'rb') as f:
                body = f.read()
        elif 'body_hex' in route:
            body = bytes.fromhex(route['body_hex'])
        else:
            body = route.get('body', '').encode()
        self.send_response(route.get('status', 200))
        for name, value in route.get('headers', []):
            self.send_header(name, value)
        length = route.get('length', True)
        name = route.get('length_name', 'Content-Length')
        if length is True:
            self.send_header(name, str(len(body)))
        elif isinstance(length, str):
            self.send_header(name, length)
        self.send_header('Connection', 'close')
        self.end_headers()
        self.close_connection = True
        parts = route.get('parts')
        if parts is None:
            self.wfile.write(body)
            return
        sent = 0
        for count, gate in parts:
            self.wfile.write(body[sent:sent + count])
            self.wfile.flush()
            sent += count
            if gate:
                path = os.path.join(d, gate)
                deadline = time.time() + 120
                while not os.path.exists(path) and time.time() < deadline:
                    time.sleep(0.02)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes and dropped clients are part of the tests


def serve(d):
    Handler.directory = d
    server = Server(('127.0.0.1', 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(f'{d}/server.pem', f'{d}/server.key')
    # The handshake runs in the request's thread, so a client that never completes
    # one holds up nobody else.
    server.socket = context.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
    # The same routes without TLS, for the checks that plain http is never followed.
    plain = Server(('127.0.0.1', 0), Handler)
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    print(server.server_address[1], plain.server_address[1], flush=True)

    def watch_parent():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    threading.Timer(900, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == '__main__':
    {'make': make, 'serve': serve}[sys.argv[1]](sys.argv[2])
