"""A loopback SMTP server for the mail tests (Debian's python3-aiosmtpd).

Usage: smtp_server.py OUT_DIR CERT KEY MODE [USER PASSWORD]
MODE is "starttls" (STARTTLS required before anything else), "tls" (TLS from the first byte) or
"plain" (no TLS offered at all).
With USER and PASSWORD a login is required. Each message is written to OUT_DIR as N.eml, with its
envelope in N.env (sender on the first line, one recipient per line after it). Prints
"READY <port>" once it accepts connections and runs until its standard input closes.
"""
import logging
import socket
import ssl
import sys
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Saver:
    def __init__(self, out_dir):
        self.out_dir = out_dir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = f"{self.out_dir}/{self.count}"
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".env", "w") as f:
            f.write("\n".join([envelope.mail_from] + list(envelope.rcpt_tos)) + "\n")
        return "250 OK"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    # Refused handshakes and logins are what some tests want; keep the test output quiet.
    logging.disable(logging.CRITICAL)
    warnings.simplefilter("ignore")
    out_dir, cert, key, mode = sys.argv[1:5]
    user = sys.argv[5] if len(sys.argv) > 5 else None
    password = sys.argv[6] if len(sys.argv) > 6 else None
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and \
            auth_data.login.decode() == user and auth_data.password.decode() == password
        return AuthResult(success=ok, handled=False)

    kwargs = {}
    if user is not None:
        kwargs.update(authenticator=authenticate, auth_required=True, auth_require_tls=True)
    port = free_port()
    if mode == "tls":
        # The whole connection is TLS; aiosmtpd only counts STARTTLS as TLS for AUTH.
        kwargs["auth_require_tls"] = False
        controller = Controller(Saver(out_dir), hostname="127.0.0.1", port=port,
                                ssl_context=context, **kwargs)
    elif mode == "starttls":
        controller = Controller(Saver(out_dir), hostname="127.0.0.1", port=port,
                                tls_context=context, require_starttls=True, **kwargs)
    else:
        kwargs["auth_require_tls"] = False
        controller = Controller(Saver(out_dir), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print(f"READY {port}", flush=True)
    sys.stdin.read()
    controller.stop()


main()
