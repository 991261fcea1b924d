#!/usr/bin/python3
"""Reads a stored message the way a mail program would and prints what it found as JSON.

An independent reader for the sending component's tests: Python's email package with
policy.default decodes the header fields (RFC 2047 encoded-words, RFC 2231 parameters) and the
parts. Usage: read_mail.py MESSAGE.eml [FOLDER]; each attachment's decoded bytes are written to
FOLDER/attachment-<n> when FOLDER is given, and a text attachment's text is given as decoded with
its charset.
"""

import email
import json
import os
import sys
from email import policy


def addresses(header):
    if header is None:
        return []
    return [{"name": a.display_name, "address": a.addr_spec} for a in header.addresses]


def main():
    path = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else None
    with open(path, "rb") as f:
        message = email.message_from_bytes(f.read(), policy=policy.default)

    defects = [repr(d) for d in message.defects]
    for name, value in message.items():
        defects += ["{}: {!r}".format(name, d) for d in getattr(value, "defects", ())]

    body = None
    body_type = None
    attachments = []
    for part in message.walk():
        defects += ["{}: {!r}".format(part.get_content_type(), d) for d in part.defects]
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            data = part.get_payload(decode=True)
            record = {
                "filename": part.get_filename(),
                "name": part.get_param("name"),
                "content_type": part.get_content_type(),
                "charset": part.get_content_charset(),
                "size": len(data),
            }
            if part.get_content_maintype() == "text":
                try:
                    record["text"] = part.get_content()  # decoded with its charset
                except LookupError:  # a charset Python does not know
                    record["text"] = None
            if folder:
                record["saved"] = os.path.join(folder, "attachment-{}".format(len(attachments)))
                with open(record["saved"], "wb") as out:
                    out.write(data)
            attachments.append(record)
        elif body is None and part.get_content_type() == "text/plain":
            body = part.get_content()
            body_type = {
                "charset": part.get_content_charset(),
                "transfer_encoding": part.get("content-transfer-encoding"),
            }

    date = message["date"]
    result = {
        "subject": None if message["subject"] is None else str(message["subject"]),
        "from": addresses(message["from"]),
        "to": addresses(message["to"]),
        "message_id": None if message["message-id"] is None else str(message["message-id"]),
        "date_utc_offset_minutes": None
        if date is None or date.datetime is None
        else int(date.datetime.utcoffset().total_seconds() // 60),
        "mime_version": None if message["mime-version"] is None else str(message["mime-version"]),
        "content_type": message.get_content_type(),
        "header_names": list(message.keys()),
        "body": body,
        "body_type": body_type,
        "attachments": attachments,
        "defects": defects,
    }
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
