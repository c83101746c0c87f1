#!/usr/bin/env python3
"""A live-preview peer for the connection tests, written with the standard
library only: frames are a 16-byte header (8 reserved bytes, then the payload
length as an unsigned 64-bit little-endian number) and a keyed archive
(a binary property list with plistlib.UID references).

Usage: flick_peer.py SCENARIO [ARG]. Listens on 127.0.0.1 (port 0), prints
"port N", serves one connection, prints what it sees, one line each, and
exits. Lines read from standard input ("go") pace the scenarios that wait
for the test between steps. Never contacts anything but 127.0.0.1.
"""
import plistlib
import socket
import struct
import sys
import time
import uuid

UID = plistlib.UID


class Null:
    pass


class Point:
    def __init__(self, x, y):
        self.x, self.y = x, y


def fmt(n):
    return repr(n)[:-2] if float(n).is_integer() else repr(n)


def archive(root, root_key="root"):
    objects = ["$null"]
    classes = {}

    def cls(name):
        if name not in classes:
            objects.append({"$classname": name, "$classes": [name, "NSObject"]})
            classes[name] = UID(len(objects) - 1)
        return classes[name]

    def add(o):
        objects.append(o)
        return UID(len(objects) - 1)

    def enc(v):
        if v is None:
            return UID(0)
        if isinstance(v, (str, bool, int, float, bytes)):
            return add(v)
        if isinstance(v, Null):
            return add({"$class": cls("NSNull")})
        if isinstance(v, uuid.UUID):
            return add({"NS.uuidbytes": v.bytes, "$class": cls("NSUUID")})
        if isinstance(v, Point):
            text = enc("{%s, %s}" % (fmt(v.x), fmt(v.y)))
            return add({"NS.pointval": text, "NS.special": 1, "$class": cls("NSValue")})
        if isinstance(v, list):
            members = [enc(m) for m in v]
            return add({"NS.objects": members, "$class": cls("NSArray")})
        if isinstance(v, dict):
            keys = [enc(k) for k in v.keys()]
            values = [enc(m) for m in v.values()]
            return add({"NS.keys": keys, "NS.objects": values, "$class": cls("NSDictionary")})
        raise TypeError(type(v))

    top = {} if root_key is None else {root_key: enc(root)}
    return plistlib.dumps({"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": top, "$objects": objects},
                          fmt=plistlib.FMT_BINARY)


def frame(payload, reserved=b"\0" * 8):
    return reserved + struct.pack("<Q", len(payload)) + payload


def describe_archive(data):
    p = plistlib.loads(data)
    assert p["$archiver"] == "NSKeyedArchiver", p["$archiver"]
    assert p["$version"] == 100000
    objs = p["$objects"]
    assert objs[0] == "$null"

    def d(ref):
        assert isinstance(ref, UID), ref
        o = objs[ref.data]
        if ref.data == 0:
            return "nil"
        if isinstance(o, bool):
            return "bool:%s" % o
        if isinstance(o, int):
            return "int:%d" % o
        if isinstance(o, float):
            return "real:%r" % o
        if isinstance(o, str):
            return "str:%s" % o
        if isinstance(o, bytes):
            return "data:%d" % len(o)
        name = objs[o["$class"].data]["$classname"]
        if name in ("NSArray", "NSMutableArray"):
            return "[" + ", ".join(d(m) for m in o["NS.objects"]) + "]"
        if name in ("NSDictionary", "NSMutableDictionary"):
            return "{" + ", ".join("%s=%s" % (d(k), d(v)) for k, v in zip(o["NS.keys"], o["NS.objects"])) + "}"
        if name == "NSNull":
            assert set(o.keys()) == {"$class"}, o
            return "null"
        if name == "NSUUID":
            b = o["NS.uuidbytes"]
            assert isinstance(b, bytes) and len(b) == 16, b
            return "uuid:%s" % uuid.UUID(bytes=b)
        if name == "NSValue":
            special = o["NS.special"]
            key = {1: "NS.pointval", 2: "NS.sizeval"}[special]
            text = objs[o[key].data] if isinstance(o[key], UID) else o[key]
            return "value%d:%s" % (special, text)
        return "object:%s" % name

    return d(p["$top"]["root"])


def say(line):
    print(line, flush=True)


def wait_for_go():
    line = sys.stdin.readline()
    if line.strip() != "go":
        raise SystemExit("expected go, got %r" % line)


def recv_exactly(conn, n):
    out = bytearray()
    while len(out) < n:
        chunk = conn.recv(min(65536, n - len(out)))
        if not chunk:
            raise EOFError
        out += chunk
    return bytes(out)


def wait_for_eof(conn):
    try:
        while conn.recv(65536):
            pass
    except ConnectionResetError:
        pass
    say("eof")


HELLO = {"messageType": "hello", "compatibilityVersion": 30000, "versionString": "3.2",
         "computer": "Desk", "user": "Ann"}
DEVICE_INFO = {"messageType": "deviceInfo", "deviceName": "Tablet", "screenScale": 2.0}


DEVICE_REPLIES = {
    "deviceInfo": DEVICE_INFO,
    "incompatible-string": "incompatible",
    "incompatible-dict": {"messageType": "incompatible", "reason": "too old"},
    "no-type": {"deviceName": "Tablet"},
    "number-type": {"messageType": 7},
}


def serve_device(server, reply):
    """A companion device: every connection gets the hello read and
    described, then the reply ("silent": none), until the client lets go."""
    while True:
        try:
            conn, _ = server.accept()
        except socket.timeout:
            return
        conn.settimeout(30)
        header = recv_exactly(conn, 16)
        length = struct.unpack("<Q", header[8:])[0]
        say("hello " + describe_archive(recv_exactly(conn, length)))
        if reply != "silent":
            conn.sendall(frame(archive(DEVICE_REPLIES[reply])))
        wait_for_eof(conn)
        conn.close()


def main():
    scenario = sys.argv[1]
    arg = sys.argv[2] if len(sys.argv) > 2 else None
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    server.settimeout(30)
    say("port %d" % server.getsockname()[1])
    if scenario == "device":
        serve_device(server, arg)
        return
    conn, _ = server.accept()
    conn.settimeout(30)
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    if scenario == "send-pair":
        # The large frame spans many reads of one arrival; the last frame
        # comes with no later arrival to prompt another read.
        conn.sendall(frame(archive(HELLO)) + frame(archive(bytes(range(256)) * 800)) + frame(archive("ping")))
        wait_for_eof(conn)
    elif scenario == "send-bytewise":
        data = frame(archive(DEVICE_INFO))
        for i, b in enumerate(data[:-1]):
            conn.sendall(bytes([b]))
            time.sleep(0.0005)
            if i == 15:
                say("header sent")
                wait_for_go()
        say("all but last")
        wait_for_go()
        conn.sendall(data[-1:])
        wait_for_eof(conn)
    elif scenario == "send-reserved":
        conn.sendall(frame(archive("first"), reserved=b"\xff\x01\x02\x03\x04\x05\x06\x07"))
        conn.sendall(frame(archive("second"), reserved=b"FLICK!!!"))
        wait_for_eof(conn)
    elif scenario == "send-garbage":
        conn.sendall(frame(b"not a keyed archive at all")
                     + frame(archive("after garbage"))
                     + frame(archive(None, root_key=None))
                     + frame(plistlib.dumps({"a": 1}, fmt=plistlib.FMT_BINARY))
                     + frame(b"")
                     + frame(archive(["last", Null()])))
        wait_for_eof(conn)
    elif scenario == "read-two":
        for _ in range(2):
            header = recv_exactly(conn, 16)
            reserved, length = header[:8], struct.unpack("<Q", header[8:])[0]
            say("reserved %s" % ("zero" if reserved == b"\0" * 8 else reserved.hex()))
            say(describe_archive(recv_exactly(conn, length)))
        conn.shutdown(socket.SHUT_RDWR)
        conn.close()
        say("closed")
    elif scenario == "oversize":
        conn.sendall(b"\0" * 8 + struct.pack("<Q", int(arg)) + b"\0" * 64)
        wait_for_eof(conn)
    elif scenario == "idle":
        wait_for_eof(conn)
    else:
        raise SystemExit("unknown scenario %s" % scenario)


if __name__ == "__main__":
    main()
