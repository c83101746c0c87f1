#!/usr/bin/env python3
"""A live-preview peer for the connection tests, written with the standard
library only: frames are a 16-byte header (8 reserved bytes, then the payload
length as an unsigned 64-bit little-endian number) and a keyed archive
(a binary property list with plistlib.UID references).

Usage: flick_peer.py SCENARIO [ARG]. Listens on 127.0.0.1 (port 0), prints
"port N", serves one connection, prints what it sees, one line each, and
exits. The scenario "client PORT" instead connects to 127.0.0.1:PORT, prints
"connected", then sends what standard input asks for. Lines read from standard input ("go") pace the scenarios that wait
for the test between steps. Never contacts anything but 127.0.0.1.
"""
import plistlib
import socket
import struct
import sys
import threading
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


def unarchive(data):
    """The archive's root as Python values: NSNull as Null, NSUUID as
    uuid.UUID, point and size values as ("point"|"size", text), other
    objects as ("object", class name)."""
    p = plistlib.loads(data)
    objs = p["$objects"]

    def u(ref):
        o = objs[ref.data]
        if ref.data == 0:
            return None
        if isinstance(o, (bool, int, float, str, bytes)):
            return o
        name = objs[o["$class"].data]["$classname"]
        if name in ("NSArray", "NSMutableArray"):
            return [u(m) for m in o["NS.objects"]]
        if name in ("NSDictionary", "NSMutableDictionary"):
            return {u(k): u(v) for k, v in zip(o["NS.keys"], o["NS.objects"])}
        if name == "NSNull":
            return Null()
        if name == "NSUUID":
            return uuid.UUID(bytes=o["NS.uuidbytes"])
        if name == "NSValue":
            key = {1: "NS.pointval", 2: "NS.sizeval"}[o["NS.special"]]
            return ({1: "point", 2: "size"}[o["NS.special"]], objs[o[key].data])
        return ("object", name)

    return u(p["$top"]["root"])


# In order: bool before int (a bool is an int in Python).
KINDS = [(Null, "null"), (bool, "bool"), (int, "int"), (float, "real"), (str, "str"), (bytes, "data"),
         (uuid.UUID, "uuid"), (list, "array"), (dict, "dict")]


def kind(v):
    if isinstance(v, tuple):
        return v[0]
    for cls, name in KINDS:
        if isinstance(v, cls):
            return name
    return "nil"


PAYLOAD_TEXTS = ["senderName", "computerName", "fileName", "projectName", "looksmithName", "authorName",
                 "companyName", "looksmithIdentifier"]
PAYLOAD_CANVAS_KINDS = {"canvasBytecodes": "object", "canvasFlipStatuses": "bool", "canvasParameters": "array",
                        "canvasSizes": "size", "canvasBackgrounds": "dict", "canvasOrigins": "point"}


def check_payload(root):
    """Every key of an update payload with its kind; answers the problems."""
    problems = []

    def expect(path, value, *kinds):
        if kind(value) not in kinds:
            problems.append("%s is %s, not %s" % (path, kind(value), "/".join(kinds)))
            return False
        return True

    def expect_color(path, d, extra=()):
        if not expect(path, d, "dict"):
            return
        if d.get("type") != "color":
            problems.append("%s.type is %r" % (path, d.get("type")))
        for c in ("red", "green", "blue", "alpha"):
            expect("%s.%s" % (path, c), d.get(c), "real")
        known = {"type", "red", "green", "blue", "alpha"} | set(extra)
        if set(d) - known:
            problems.append("%s has %s" % (path, sorted(set(d) - known)))

    if not expect("payload", root, "dict"):
        return problems
    expected = {"messageType", "UUID", "selectedCanvasIdentifier", "structure", "looksmithLibraryItems",
                "bitmaps"} | set(PAYLOAD_TEXTS) | set(PAYLOAD_CANVAS_KINDS)
    if set(root) != expected:
        problems.append("keys differ: %s" % sorted(set(root) ^ expected))
    if root.get("messageType") != "update":
        problems.append("messageType is %r" % root.get("messageType"))
    for key in PAYLOAD_TEXTS:
        expect(key, root.get(key), "str")
    expect("UUID", root.get("UUID"), "uuid", "null")
    expect("selectedCanvasIdentifier", root.get("selectedCanvasIdentifier"), "str", "null")
    structure = root.get("structure")
    if expect("structure", structure, "dict"):
        for i, desk in enumerate(structure.get("desks") or []):
            if expect("desks[%d]" % i, desk, "dict"):
                expect("desks[%d].identifier" % i, desk.get("identifier"), "str")
                expect("desks[%d].name" % i, desk.get("name"), "str")
                if expect("desks[%d].canvases" % i, desk.get("canvases"), "array"):
                    for c in desk["canvases"]:
                        expect("desks[%d].canvases[]" % i, c, "str")
        expect("structure.desks", structure.get("desks"), "array")
        library = structure.get("library")
        if expect("structure.library", library, "dict"):
            for key in ("colors", "gradients", "shadows", "images"):
                if expect("library." + key, library.get(key), "array"):
                    for m in library[key]:
                        expect("library.%s[]" % key, m, "str")
    for key, member in PAYLOAD_CANVAS_KINDS.items():
        if not expect(key, root.get(key), "dict"):
            continue
        for name, v in root[key].items():
            expect("%s key" % key, name, "str")
            expect("%s[%s]" % (key, name), v, member)
            if key == "canvasParameters":
                for m in v:
                    expect("canvasParameters[%s][]" % name, m, "str")
            if key == "canvasBackgrounds":
                expect_color("canvasBackgrounds[%s]" % name, v, ("offset", "hasImage"))
                expect("canvasBackgrounds[%s].offset" % name, v.get("offset"), "point")
                expect("canvasBackgrounds[%s].hasImage" % name, v.get("hasImage"), "int")
    items = root.get("looksmithLibraryItems")
    if expect("looksmithLibraryItems", items, "dict"):
        for name, item in items.items():
            path = "item[%s]" % name
            if not expect(path, item, "dict"):
                continue
            expect(path + ".identifier", item.get("identifier"), "str")
            expect(path + ".name", item.get("name"), "str")
            t = item.get("type")
            if t == "color":
                expect_color(path, item, ("identifier", "name"))
            elif t == "gradient":
                colors, locations = item.get("colors"), item.get("locations")
                if expect(path + ".colors", colors, "array") and expect(path + ".locations", locations, "array"):
                    for c in colors:
                        expect_color(path + ".colors[]", c)
                    for loc in locations:
                        expect(path + ".locations[]", loc, "real")
                    if len(colors) != len(locations):
                        problems.append(path + " has unequal stops")
            elif t == "shadow":
                expect_color(path + ".color", item.get("color"))
                expect(path + ".offset", item.get("offset"), "size")
                expect(path + ".blurRadius", item.get("blurRadius"), "real")
            elif t == "image":
                expect(path + ".isLocal", item.get("isLocal"), "int")
            else:
                problems.append("%s has type %r" % (path, t))
    bitmaps = root.get("bitmaps")
    if expect("bitmaps", bitmaps, "dict"):
        for name, data in bitmaps.items():
            expect("bitmaps key", name, "str")
            expect("bitmaps[%s]" % name, data, "data")
    return problems


SAY_LOCK = threading.Lock()


def say(line):
    with SAY_LOCK:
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


def serve_live_device(server, scale):
    """A companion device for the update flow: every connection is numbered
    from 1; a "hello" is answered with the device description (with
    "screenScale" unless SCALE is "none"), every other message is printed
    as "N message" ("N update PROJECT bitmaps=KEYS" for an update). Standard
    input says what to send: "send N MESSAGE", or "quit"."""
    info = {"messageType": "deviceInfo", "deviceName": "Tablet"}
    if scale != "none":
        info["screenScale"] = float(scale)
    conns = {}

    def reader(n, conn):
        try:
            while True:
                header = recv_exactly(conn, 16)
                root = unarchive(recv_exactly(conn, struct.unpack("<Q", header[8:])[0]))
                if isinstance(root, dict) and root.get("messageType") == "hello":
                    say("%d hello" % n)
                    conn.sendall(frame(archive(info)))
                elif isinstance(root, dict):
                    say("%d update %s bitmaps=%s" % (n, root.get("projectName"),
                                                     ",".join(sorted(root.get("bitmaps") or {}))))
                else:
                    say("%d %s" % (n, root))
        except (EOFError, OSError):
            say("%d eof" % n)

    def acceptor():
        n = 0
        while True:
            try:
                conn, _ = server.accept()
            except OSError:
                return
            n += 1
            conns[n] = conn
            threading.Thread(target=reader, args=(n, conn), daemon=True).start()

    threading.Thread(target=acceptor, daemon=True).start()
    for line in sys.stdin:
        parts = line.split(None, 2)
        if not parts or parts[0] == "quit":
            return
        if parts[0] == "send":
            try:
                conns[int(parts[1])].sendall(frame(archive(parts[2].strip())))
            except (KeyError, OSError) as e:
                say("cannot send: %s" % e)


def run_client(port):
    """A client of a preview server: "send TEXT" sends the string, "garbage"
    a frame that is no archive, "close"
    closes the connection and ends; every message received is printed as
    "got DESCRIPTION", and the server's end of the stream as "eof"."""
    conn = socket.create_connection(("127.0.0.1", port), timeout=30)
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    say("connected")

    def reader():
        try:
            while True:
                header = recv_exactly(conn, 16)
                say("got " + describe_archive(recv_exactly(conn, struct.unpack("<Q", header[8:])[0])))
        except (EOFError, OSError):
            say("eof")

    threading.Thread(target=reader, daemon=True).start()
    for line in sys.stdin:
        parts = line.rstrip("\n").split(" ", 1)
        if parts[0] == "send":
            conn.sendall(frame(archive(parts[1])))
            say("sent")
        elif parts[0] == "garbage":
            conn.sendall(frame(b"not a keyed archive"))
            say("sent")
        elif parts[0] == "close":
            conn.close()
            return
    conn.close()


def main():
    scenario = sys.argv[1]
    arg = sys.argv[2] if len(sys.argv) > 2 else None
    if scenario == "client":
        run_client(int(arg))
        return
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    server.settimeout(30)
    say("port %d" % server.getsockname()[1])
    if scenario == "device":
        serve_device(server, arg)
        return
    if scenario == "live-device":
        serve_live_device(server, arg)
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
    elif scenario == "check-payload":
        # One update: its every key's kind, then a summary of what it holds.
        header = recv_exactly(conn, 16)
        root = unarchive(recv_exactly(conn, struct.unpack("<Q", header[8:])[0]))
        for problem in check_payload(root):
            say("problem " + problem)
        if isinstance(root, dict):
            say("items " + ",".join(sorted(root.get("looksmithLibraryItems") or {})))
            say("bitmaps " + ",".join(sorted(root.get("bitmaps") or {})))
        say("checked")
        wait_for_eof(conn)
    elif scenario == "oversize":
        conn.sendall(b"\0" * 8 + struct.pack("<Q", int(arg)) + b"\0" * 64)
        wait_for_eof(conn)
    elif scenario == "idle":
        wait_for_eof(conn)
    else:
        raise SystemExit("unknown scenario %s" % scenario)


if __name__ == "__main__":
    main()
