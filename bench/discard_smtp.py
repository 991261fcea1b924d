#!/usr/bin/python3
"""An SMTP server on 127.0.0.1 that takes any message and keeps none of it, for the large-message
benchmark (bench/smtp_large.sh): aiosmtpd gathers the whole message in memory before its handler
sees it, which a message of some gigabytes should not cost the machine that measures the client.

Prints "PORT <n>" once it listens. Plain SMTP only (no TLS, no sign-in); answers EHLO with
PIPELINING and 8BITMIME and no SIZE limit; after DATA it reads until the end of data and counts
the bytes, without keeping them. Appends "<bytes>" to the file given as its one argument for
every message it accepts. Runs until it is killed.
"""

import asyncio
import sys

END = b"\r\n.\r\n"


async def session(reader, writer, record):
    async def reply(line):
        writer.write(line.encode("ascii") + b"\r\n")
        await writer.drain()

    await reply("220 discard.example.test ESMTP")
    while True:
        line = await reader.readline()
        if not line:
            break
        verb = line[:4].upper()
        if verb in (b"EHLO",):
            writer.write(b"250-discard.example.test\r\n250-PIPELINING\r\n250 8BITMIME\r\n")
            await writer.drain()
        elif verb in (b"HELO", b"MAIL", b"RCPT", b"RSET", b"NOOP"):
            await reply("250 OK")
        elif verb == b"DATA":
            await reply("354 End data with <CR><LF>.<CR><LF>")
            count = 0
            tail = b"\r\n"  # the data's first line follows a line end too
            while True:
                chunk = await reader.read(1 << 20)
                if not chunk:
                    return
                joined = tail + chunk
                end = joined.find(END)
                if end >= 0:
                    count += end - len(tail) + 2
                    break
                count += len(chunk)
                tail = joined[-4:]
            with open(record, "a") as out:
                out.write(f"{count}\n")
            await reply("250 OK discarded")
        elif verb == b"QUIT":
            await reply("221 Bye")
            break
        else:
            await reply("502 Command not implemented")
    writer.close()


async def main():
    record = sys.argv[1]
    server = await asyncio.start_server(
        lambda r, w: session(r, w, record), "127.0.0.1", 0, limit=1 << 20)
    print(f"PORT {server.sockets[0].getsockname()[1]}", flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
