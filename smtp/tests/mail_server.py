#!/usr/bin/python3
"""A real SMTP server (aiosmtpd) on 127.0.0.1 for the sending component's tests and benchmark.

Listens on a free port (or on --port, for trying the program by hand) and prints "PORT <n>" on one
line once it accepts connections. Stores each message it accepts as <dir>/<n>.eml (the bytes after
DATA, un-dot-stuffed, as received) with <dir>/<n>.json beside it (envelope, whether the session
used TLS, and the name the client gave in its last EHLO or HELO), and appends a line to
<dir>/connections for every connection. Runs until it is killed.

Faults, each for one stage of the conversation (greeting, ehlo, helo, starttls, mail, rcpt, data,
content, eod):
  --fault STAGE=REPLY   answer REPLY at that stage instead of going on
  --silent STAGE        never answer at that stage
  --drop STAGE          close the connection at that stage ("content": in the middle of the
                        message data)
  --delay STAGE=SECONDS wait that long at that stage, then go on as usual ("content": read
                        nothing of the message data for that long)
  --refuse ADDRESS      refuse RCPT TO for this address with 550
  --hide-starttls       leave STARTTLS out of the EHLO reply though TLS is set up, as a network
                        device that strips it does
  --size-limit BYTES    the largest message taken, announced as SIZE in the EHLO reply (64 MB by
                        default)
"<dir>/connections" gets "open" when a connection starts and "closed" when it ends; "<dir>/commands"
gets the verb of every MAIL, RCPT and DATA command the server receives. "<dir>/transcript" gets a
line "<connection> <event>" for each of them, the connections numbered from 1 in the order they
opened, with the events "open", "AUTH ok" or "AUTH refused" (a sign-in checked, written before
the server answers it), "MAIL", "RCPT", "DATA" and "closed".

Sign-in (SMTP AUTH, aiosmtpd's PLAIN and LOGIN):
  --user LOGIN --password PASSWORD   the one account the server accepts (UTF-8)
  --auth-required       refuse MAIL, RCPT and DATA with 530 until the client has signed in
  --relay-needs-auth    take MAIL FROM, but refuse every RCPT TO with 554 until the client has
                        signed in, as a provider's submission server does
  --auth-without-tls    offer AUTH on connections without TLS too (by default only inside TLS)
  --mechanism NAME      offer only this mechanism (may be given more than once)
Every AUTH command appends a JSON line to <dir>/auth with its mechanism and whether the connection
was inside TLS; when the client's login and password reach the check, a second line follows with
the login and whether they were accepted ("ok"). The password itself is never written anywhere.
"""

import argparse
import asyncio
import json
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult

STAGES = ("greeting", "ehlo", "helo", "starttls", "mail", "rcpt", "data", "content", "eod")


class Faults:
    def __init__(self, args):
        self.replies = {}
        for fault in args.fault:
            stage, _, reply = fault.partition("=")
            self.replies[stage] = reply
        self.silent = set(args.silent)
        self.drop = set(args.drop)
        self.delays = {}
        for delay in args.delay:
            stage, _, seconds = delay.partition("=")
            self.delays[stage] = float(seconds)
        self.refused = {address.lower() for address in args.refuse}

    async def at(self, server, stage):
        """Returns the reply that replaces the normal one at `stage`, or None."""
        if stage in self.delays:
            await asyncio.sleep(self.delays[stage])
        if stage in self.silent:
            await asyncio.Event().wait()  # until the client gives up and the task is cancelled
        if stage in self.drop:
            server.transport.close()
            await asyncio.Event().wait()
        return self.replies.get(stage)


class Recorder:
    """The aiosmtpd handler: applies the faults and stores what it accepts."""

    def __init__(self, args, faults):
        self.directory = args.dir
        self.implicit_tls = args.tls == "implicit"
        self.faults = faults
        self.count = 0
        self.relay_needs_auth = args.relay_needs_auth
        self.hide_starttls = args.hide_starttls

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        reply = await self.faults.at(server, "ehlo")
        if reply:
            return [reply]
        session.host_name = hostname
        if self.hide_starttls:
            responses = [line for line in responses if line[4:].upper() != "STARTTLS"]
        return responses

    async def handle_HELO(self, server, session, envelope, hostname):
        reply = await self.faults.at(server, "helo")
        if reply:
            return reply
        session.host_name = hostname
        return "250 {}".format(server.hostname)

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        reply = await self.faults.at(server, "mail")
        if reply:
            return reply
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        reply = await self.faults.at(server, "rcpt")
        if reply:
            return reply
        if self.relay_needs_auth and not session.authenticated:
            return "554 5.7.1 <{}>: Relay access denied".format(address)
        if address.lower() in self.faults.refused:
            return "550 5.1.1 <{}>: Recipient address rejected: User unknown".format(address)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        reply = await self.faults.at(server, "eod")
        if reply:
            return reply
        self.count += 1
        if self.directory:
            base = os.path.join(self.directory, "{:04d}".format(self.count))
            envelope_record = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "mail_options": envelope.mail_options,
                "tls": self.implicit_tls or server._tls_protocol is not None,
                "ehlo_name": session.host_name,
                "authenticated_as": (
                    session.auth_data.login.decode("utf-8", "replace")
                    if session.authenticated
                    else None
                ),
            }
            with open(base + ".json.part", "w") as out:
                json.dump(envelope_record, out)
            os.rename(base + ".json.part", base + ".json")
            with open(base + ".eml.part", "wb") as out:
                out.write(envelope.original_content)
            os.rename(base + ".eml.part", base + ".eml")
        return "250 OK: queued as {}".format(self.count)


class FaultySMTP(SMTP):
    """aiosmtpd's server with the faults at the two stages that have no handler hook."""

    connections = 0  # numbers the connections for the transcript

    def __init__(self, handler, faults, directory, implicit_tls, **kwargs):
        super().__init__(handler, **kwargs)
        self.number = None
        self.faults = faults
        self.directory = directory
        self.implicit_tls = implicit_tls
        self.greeted = False
        self.client_closed = False

    def log_auth(self, record):
        # Written before the server answers, so that the client never sees an answer that the
        # record does not yet hold.
        if self.directory:
            with open(os.path.join(self.directory, "auth"), "a") as log:
                log.write(json.dumps(record) + "\n")

    async def smtp_AUTH(self, arg):
        self.log_auth(
            {
                "mechanism": arg.split()[0].upper() if arg else "",
                "tls": self.implicit_tls or self._tls_protocol is not None,
            }
        )
        await super().smtp_AUTH(arg)

    def log_transcript(self, event):
        if self.directory:
            with open(os.path.join(self.directory, "transcript"), "a") as log:
                log.write("{} {}\n".format(self.number, event))

    def log_connection(self, event):
        if self.directory:
            with open(os.path.join(self.directory, "connections"), "a") as log:
                log.write(event + "\n")
        self.log_transcript(event)

    def log_command(self, verb):
        if self.directory:
            with open(os.path.join(self.directory, "commands"), "a") as log:
                log.write(verb + "\n")
        self.log_transcript(verb)

    async def smtp_STARTTLS(self, arg):
        reply = await self.faults.at(self, "starttls")
        if reply:
            await self.push(reply)
            return
        await super().smtp_STARTTLS(arg)

    async def smtp_MAIL(self, arg):
        self.log_command("MAIL")
        await super().smtp_MAIL(arg)

    async def smtp_RCPT(self, arg):
        self.log_command("RCPT")
        await super().smtp_RCPT(arg)

    def connection_made(self, transport):
        # Called again once STARTTLS has made the TLS layer: the same connection.
        if self._tls_protocol is None:
            FaultySMTP.connections += 1
            self.number = FaultySMTP.connections
            self.log_connection("open")
        super().connection_made(transport)

    def connection_lost(self, error):
        super().connection_lost(error)
        self.log_connection("closed")

    def eof_received(self):
        # Inside TLS the connection closes with the client's side whatever this returns: the
        # session must end as usual, or its reader would fail at the end of input forever.
        tls = self.implicit_tls or self._tls_protocol is not None
        if self.faults.delays and not tls:
            # A slow server goes on with what the client sent before it closed its side.
            self.client_closed = True
            self._reader.feed_eof()
            return True
        return super().eof_received()

    async def push(self, status):
        if not self.greeted:
            self.greeted = True
            reply = await self.faults.at(self, "greeting")
            if reply:
                status = reply
        await super().push(status)
        if isinstance(status, str) and status.startswith("354") and "content" in self.faults.delays:
            # Read none of the message for a while: the client's writes back up.
            await asyncio.sleep(self.faults.delays["content"])

    async def smtp_DATA(self, arg):
        self.log_command("DATA")
        reply = await self.faults.at(self, "data")
        if reply:
            await self.push(reply)
            return
        if "content" in self.faults.drop:
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            await self._reader.read(32768)
            self.transport.close()
            await asyncio.Event().wait()
        try:
            await super().smtp_DATA(arg)
        except (asyncio.IncompleteReadError, ConnectionError):
            pass  # the client went away in the middle of the data: there is no message
        if self.client_closed:
            self.transport.close()


def authenticator(args):
    """Accepts the one account of --user and --password, and notes the login it was given."""
    expected_login = (args.user or "").encode("utf-8")
    expected_password = (args.password or "").encode("utf-8")

    def check(server, session, envelope, mechanism, auth_data):
        ok = args.user is not None and (auth_data.login, auth_data.password) == (
            expected_login,
            expected_password,
        )
        server.log_auth({"login": auth_data.login.decode("utf-8", "replace"), "ok": ok})
        server.log_transcript("AUTH ok" if ok else "AUTH refused")
        if ok:
            return AuthResult(success=True, auth_data=auth_data)
        return AuthResult(success=False, handled=False)  # aiosmtpd answers 535

    return check


async def serve(args):
    faults = Faults(args)
    handler = Recorder(args, faults)
    context = None
    if args.tls != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    excluded = [m for m in ("PLAIN", "LOGIN") if args.mechanism and m not in args.mechanism]

    def factory():
        return FaultySMTP(
            handler,
            faults,
            args.dir,
            args.tls == "implicit",
            hostname="fumikura-test",  # no DNS lookup of our own name
            data_size_limit=args.size_limit,
            tls_context=context if args.tls == "starttls" else None,
            authenticator=authenticator(args),
            auth_required=args.auth_required,
            # With TLS from the first byte the whole connection is inside TLS, which aiosmtpd
            # does not know: it checks only for STARTTLS.
            auth_require_tls=not args.auth_without_tls and args.tls != "implicit",
            auth_exclude_mechanism=excluded,
        )

    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        factory, host="127.0.0.1", port=args.port, ssl=context if args.tls == "implicit" else None
    )
    print("PORT {}".format(server.sockets[0].getsockname()[1]), flush=True)
    async with server:
        await server.serve_forever()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", help="where to store messages; none stores nothing")
    parser.add_argument("--port", type=int, default=0, help="the port; a free one by default")
    parser.add_argument("--tls", choices=("plain", "starttls", "implicit"), default="plain")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--fault", action="append", default=[], metavar="STAGE=REPLY")
    parser.add_argument("--silent", action="append", default=[], choices=STAGES)
    parser.add_argument("--drop", action="append", default=[], choices=STAGES)
    parser.add_argument("--delay", action="append", default=[], metavar="STAGE=SECONDS")
    parser.add_argument("--refuse", action="append", default=[], metavar="ADDRESS")
    parser.add_argument("--hide-starttls", action="store_true")
    parser.add_argument("--size-limit", type=int, default=64 * 1024 * 1024, metavar="BYTES")
    parser.add_argument("--user", metavar="LOGIN")
    parser.add_argument("--password")
    parser.add_argument("--auth-required", action="store_true")
    parser.add_argument("--relay-needs-auth", action="store_true")
    parser.add_argument("--auth-without-tls", action="store_true")
    parser.add_argument("--mechanism", action="append", default=[], choices=("PLAIN", "LOGIN"))
    args = parser.parse_args()
    for fault in args.fault + args.delay:
        if fault.partition("=")[0] not in STAGES:
            parser.error("unknown stage in " + fault)
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    # aiosmtpd warns on every start that sign-in without TLS is unsafe; the tests know.
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
