#!/usr/bin/python3
"""A real SMTP server for the tests, on aiosmtpd (Debian's python3-aiosmtpd).

Listens on 127.0.0.1 on a free port, which it writes to FOLDER/port once it listens. Speaks
STARTTLS (required before AUTH and MAIL) or TLS from the first byte, with the certificate
given, and takes AUTH PLAIN or LOGIN for one user and password only. Every message accepted
is written to FOLDER as mail-N.eml (its bytes as received) and mail-N.json (the envelope, and
the message as Python's own MIME parser reads it: the decoded headers and each part's
decoded bytes).
A recipient named with --refuse is refused with 550. Stops on SIGTERM.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import signal
import ssl
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Mailbox:
    def __init__(self, folder, refused):
        self.folder = folder
        self.refused = {address.lower() for address in refused}
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 2.1.5 Ok"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "mail-%d" % self.count)
        with open(base + ".eml.part", "wb") as out:
            out.write(envelope.original_content)
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        parts = []
        for part in message.walk():
            if part.is_multipart():
                continue
            parts.append({"type": part.get_content_type(), "charset": part.get_content_charset(),
                          "filename": part.get_filename(),
                          "bytes": base64.b64encode(part.get_payload(decode=True)).decode()})
        with open(base + ".json.part", "w") as out:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                       "tls": (session.ssl is not None
                               or server.transport.get_extra_info("ssl_object") is not None),
                       "user": (session.auth_data.login.decode()
                                if isinstance(session.auth_data, LoginPassword) else None),
                       "headers": {name: str(value) for name, value in message.items()},
                       "defects": [str(d) for d in message.defects],
                       "parts": parts}, out)
        os.rename(base + ".json.part", base + ".json")
        os.rename(base + ".eml.part", base + ".eml")
        return "250 2.0.0 Ok: queued as TESTE%d" % self.count


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        good = (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
                and auth_data.password == password.encode())
        # A refusal is answered by aiosmtpd itself (535).
        return AuthResult(success=good, handled=False, auth_data=auth_data if good else None)
    return check


async def serve(arguments):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(arguments.cert, arguments.key)
    implicit = arguments.mode == "tls"
    mailbox = Mailbox(arguments.folder, arguments.refuse)

    def protocol():
        return SMTP(mailbox, hostname="smtp.teste.local",
                    tls_context=None if implicit else context,
                    require_starttls=not implicit, auth_required=True,
                    auth_require_tls=not implicit,
                    authenticator=authenticator(arguments.user, arguments.password))

    loop = asyncio.get_running_loop()
    server = await loop.create_server(protocol, "127.0.0.1", 0, ssl=context if implicit else None)
    port = server.sockets[0].getsockname()[1]
    with open(os.path.join(arguments.folder, "port.part"), "w") as out:
        out.write(str(port))
    os.rename(os.path.join(arguments.folder, "port.part"), os.path.join(arguments.folder, "port"))
    stop = loop.create_future()
    loop.add_signal_handler(signal.SIGTERM, stop.set_result, None)
    await stop
    server.close()
    await server.wait_closed()


def main():
    # The session's own notes (a client that gave up on TLS, deprecations) are no test's concern.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    warnings.simplefilter("ignore")
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--mode", choices=["starttls", "tls"], default="starttls")
    parser.add_argument("--refuse", action="append", default=[])
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
