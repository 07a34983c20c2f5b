#!/usr/bin/env python3
"""A real SMTP server on loopback for the tests (aiosmtpd).

It listens on 127.0.0.1 on a free port and prints "listening on PORT" once it
accepts connections. Modes:
  starttls  plain connection that offers STARTTLS; AUTH only after TLS (default)
  tls       TLS from the first byte
  semtls    no TLS at all (a client must refuse to send its password)
Every message needs AUTH with the given user and password. Each message
received is written to the output folder as NNN.eml (the bytes as received)
and NNN.json: the envelope, whether the session was encrypted, the login,
the headers decoded, the MIME structure and the decoded text parts, read with
Python's own e-mail parser.
"""
import argparse
import asyncio
import json
import os
import ssl
import sys
import warnings

# aiosmtpd warns about its own settings and deprecations; the tests read
# what the server received, not its warnings.
warnings.simplefilter("ignore")

try:
    from aiosmtpd.smtp import SMTP, AuthResult
except ImportError:
    sys.stderr.write("aiosmtpd não está instalado (pacote Debian python3-aiosmtpd)\n")
    sys.exit(3)

import email
import email.header
import email.policy


def decoded(value):
    return str(email.header.make_header(email.header.decode_header(value)))


def describe(raw):
    msg = email.message_from_bytes(raw, policy=email.policy.compat32)
    headers = {}
    for name, value in msg.items():
        headers.setdefault(name.lower(), decoded(value))
    parts = []
    for part in msg.walk():
        info = {"type": part.get_content_type(),
                "params": {k: v for k, v in (part.get_params() or [])[1:]},
                "description": decoded(part.get("Content-Description", "")),
                "filename": part.get_filename() and decoded(part.get_filename()),
                "encoding": part.get("Content-Transfer-Encoding", "")}
        if not part.is_multipart():
            payload = part.get_payload(decode=True) or b""
            charset = part.get_content_charset() or "ascii"
            if part.get_content_maintype() == "text":
                info["text"] = payload.decode(charset)
            else:
                info["size"] = len(payload)
        parts.append(info)
    return headers, parts


class Handler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "%03d" % self.count)
        raw = envelope.original_content or envelope.content
        headers, parts = describe(raw)
        tls = session.ssl is not None or server.transport.get_extra_info("sslcontext") is not None
        info = {"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                "tls": tls, "login": server.ultimo_login,
                "headers": headers, "parts": parts}
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False)
        os.rename(base + ".json.tmp", base + ".json")
        return "250 Message accepted"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--mode", default="starttls", choices=["starttls", "tls", "semtls"])
    a = p.parse_args()

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(a.cert, a.key)
    handler = Handler(a.out)
    estado = {"login": None}

    def autentica(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode("utf-8", "replace")
        senha = auth_data.password.decode("utf-8", "replace")
        ok = login == a.user and senha == a.password
        if ok:
            estado["login"] = login
        return AuthResult(success=ok, handled=False)

    class Servidor(SMTP):
        @property
        def ultimo_login(self):
            return estado["login"]

    def fabrica():
        if a.mode == "starttls":
            return Servidor(handler, tls_context=context, require_starttls=True, auth_required=True,
                            auth_require_tls=True, authenticator=autentica, hostname="localhost")
        return Servidor(handler, auth_required=True, auth_require_tls=False, authenticator=autentica,
                        hostname="localhost")

    async def run():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(fabrica, "127.0.0.1", 0,
                                          ssl=context if a.mode == "tls" else None)
        port = server.sockets[0].getsockname()[1]
        print("listening on %d" % port, flush=True)
        await server.serve_forever()

    asyncio.run(run())


if __name__ == "__main__":
    main()
