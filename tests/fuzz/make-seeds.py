#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/TARGET/. The seeds are
small, well-formed inputs (with a few typical damages) from which the fuzzers start; run again
after changing a target's input layout. Archive seeds are made with zip, arj and arc when they
are installed."""
import os
import shutil
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


# Profile files.
put("profile_file", "horavex-ini", "; Horavex rules\r\n[General]\r\nMessageBoard = 5\r\n"
    "ExternalSupport = C:\\BANK\\SUPPORT.TXT\r\nHideSysop=yes\r\n\r\n; level ten\r\n"
    "[LEVEL 10]\r\nMaxTimeBalance = 60\r\nCanTransferTime = maybe\r\n\r\n[OTHERS]\r\n"
    "TimeIntrest=-1\r\nCostPerMinute = 4294967297\r\n")
put("profile_file", "edge-lines", "Top=1\n[ General ]\nKey=Value=More\nEmpty=\n=novalue\n"
    "  ; indented = comment\n  [indented]\n[general]\nkey = later\n;trailing comment\n")
put("profile_file", "ctrl-z-and-nul", "[A]\r\nx=1\r\n\x1a[B]\r\ny=2\r\n")
put("profile_file", "unnamed-later", "[A]\nx=1\n; about nothing\n[]\ny=2\n")

# Text files through DataFile: buffer size, line length, chunk, then the bytes.
put("data_file_text", "crlf", b"\x03\x10\x20" + b"first line\r\nsecond\r\n\r\nlast")
put("data_file_text", "ctrl-z", b"\x05\x00\x07" + b"kept\r\n\x1adropped\r\n")
put("data_file_text", "nul-and-cr", b"\x01\x03\xff" + b"a\x00b\r\r\n\x00\n\rc")

# DOS paths: path NUL pattern NUL name.
put("dos_path", "climb", b"C:\\DOS\\SUB\\..\\..\\..\\..\\etc\\passwd\x00*.TXT\x00FILE.TXT")
put("dos_path", "relative", b"..\\..\\..\\Other\\new.txt\x00F?LE.*\x00File.Txt")
put("dos_path", "current-drive", b"C:deeper\\..\\File.txt\x00*.\x00README")
put("dos_path", "other-drive", b"D:\\X\x00*\x00name.ext")
put("dos_path", "root", b"\\DOS\\sub\\DEEPER\\\x00**?*.?*\x00a.b.c")


def caller(day, month, year, hour, minute, out_hour, out_minute, name, speed, node, flags=0):
    record = bytearray(200)
    record[0:9] = bytes([day, month, year - 1900, hour, minute, 0, out_hour, out_minute, 0])
    record[9:9 + len(name)] = name.encode("latin-1")
    struct.pack_into("<iH", record, 97, speed, node & 0xFFFF)
    struct.pack_into("<H", record, 115, flags)
    return bytes(record)


log = b"".join([
    caller(1, 3, 2024, 10, 0, 10, 30, "Ann Lee", 2400, 1),
    caller(10, 3, 2024, 23, 50, 0, 10, "Bob Stone", 28800, 2),
    caller(14, 3, 2024, 6, 5, 7, 0, "Sysop", 0, 1),
    caller(15, 3, 2024, 12, 0, 12, 45, "Hidden One", 14400, 1, 0x0800),
    caller(15, 3, 2024, 13, 0, 13, 1, "X" * 88, 19200, 3),
])
# Usegraph: today (day, month, year - 1980), kind, day limit, command line, log.
for kind, words in enumerate(["Speed /N=30", "LastDays", "Hourly /N=10 /T=%d%%%s%n", "Weekly",
                              "AvgSpeed /T=Average"]):
    put("caller_log_usegraph", "kind-%d" % kind,
        bytes([15, 3 - 1, 2024 - 1980, kind, 30, 0]) + words.encode() + b"\n" + log)
put("caller_log_usegraph", "corrupt-hour", bytes([15, 2, 44, 0, 0, 0]) + b"\n" +
    caller(1, 3, 2024, 24, 0, 1, 0, "Late", 2400, 1))
put("caller_log_usegraph", "short-last", bytes([1, 0, 44, 1, 0, 0]) + b"LastDays\n" + log[:350])
# Lastcall: page length, keys, command line, log.
put("caller_log_lastcall", "all", b"\x00\n\n" + log)
put("caller_log_lastcall", "node-and-count", b"\x02 S\n/N=1 3\n" + log)
put("caller_log_lastcall", "zero-and-big", b"\x00\n0 25 /N=\n" + log + b"partial")


def rats(name, time, kbytes, day, month, year, length=None):
    record = bytearray(1000)
    record[0] = len(name) if length is None else length
    record[1:1 + len(name)] = name.encode("latin-1")
    struct.pack_into("<iI", record, 36, time, kbytes & 0xFFFFFFFF)
    struct.pack_into("<HHH", record, 56, year, month, day)
    return bytes(record)


put("rats_cvt", "accounts", rats("John Doe", 70000, 5, 5, 3, 1994) +
    rats("ann lee", 0, 0, 1, 1, 94) + rats("ANN LEE", 10, 0, 2, 2, 95) + rats("john doe", 1, 1, 1, 1, 1))
put("rats_cvt", "long-length-byte", rats("Overlong Name", 3, 3, 1, 2, 2000, length=255))
put("rats_cvt", "partial", rats("Short", 1, 0, 1, 1, 1990) + b"\x05Short")

# Batch files.
put("batch_script", "packup", "@echo off\r\nC:\r\ncd \\BATCH\\BBS\\QWK_WORK\r\n"
    "pkzip -m TALVDEMO.QWK *.*\r\n")
put("batch_script", "unpack", "@echo off\r\nC:\r\ncd \\BATCH\\BBS\\QWK_WORK\r\n"
    "pkunzip -o C:\\BATCH\\BBS\\QWK_WORK\\TALVDEMO.REP\r\n")
put("batch_script", "escape", "echo off\nD:\ncd ..\\..\\OUTSIDE\ncd\\BATCH\\OUTSIDE\n"
    "chdir C:\\BATCH\\BBS\nrem done\narj e -y ..\\OUTSIDE\\X.ARJ\n")
put("batch_script", "refused", "@echo off\ncd \\\ndel *.*\npkpak -m A %1\n")
put("batch_script", "only-folders", "@ECHO OFF\r\nc:\r\nCD QWK_WORK\\DEEP\r\ncd ..\r\n\x1a")

# Archives, made by the real tools.
tools = {"zip": shutil.which("zip"), "arj": shutil.which("arj"), "arc": shutil.which("arc")}
with tempfile.TemporaryDirectory() as work:
    for name in ("MESSAGES.DAT", "CONTROL.DAT"):
        with open(os.path.join(work, name), "w") as out:
            out.write("packet file " + name + "\n")
    made = []
    if tools["zip"]:
        subprocess.run([tools["zip"], "-q", "-X", "A.ZIP", "MESSAGES.DAT", "CONTROL.DAT"],
                       cwd=work, check=True)
        made.append("A.ZIP")
    if tools["arj"]:
        subprocess.run([tools["arj"], "a", "-y", "A.ARJ", "MESSAGES.DAT", "CONTROL.DAT"],
                       cwd=work, check=True, stdout=subprocess.DEVNULL)
        made.append("A.ARJ")
    if tools["arc"]:
        subprocess.run([tools["arc"], "a", "A.ARC", "MESSAGES.DAT", "CONTROL.DAT"],
                       cwd=work, check=True, stdout=subprocess.DEVNULL)
        made.append("A.ARC")
    for name in made:
        if os.path.exists(os.path.join(CORPUS, "archive_scan", name.lower().replace(".", "-"))):
            continue  # archives carry their time of making: keep the seeds as they are
        with open(os.path.join(work, name), "rb") as archive:
            data = archive.read()
        put("archive_scan", name.lower().replace(".", "-"), data)
        put("qwk_archive_kind", name.lower().replace(".", "-"), data[:64])
put("qwk_archive_kind", "arc-mark", b"\x1a\x08")
put("qwk_archive_kind", "short", b"PK\x03")

# HostInput: calls (count, then kind, maximum, mode, allowed keys each), character set, keys.
put("host_input", "line-and-keys",
    bytes([3, 0, 10, 0, 0, 1, 0, 0, 2, ord("Y"), ord("n"), 2, 0, 1, 0, 0]) +
    b"Hello\x08\x08p\x1b[A\x1bOPmore text\rxn")
put("host_input", "digits", bytes([2, 0, 5, 1, 0, 3, 0, 0, 0, 1]) + b"12a3\x7f456789\r")
put("host_input", "escape-at-end", bytes([1, 0, 0x80, 0, 0, 0]) + b"abc\x1b[")

# Protocol lists: records of 670 bytes.
def protocol(name, key, attributes, engine=0):
    record = bytearray(670)
    record[0:len(name)] = name.encode("latin-1")
    record[50] = ord(key) if key else 0
    record[51] = attributes
    record[52] = engine
    return bytes(record)


protocols = (protocol("Zmodem", "Z", 2) + protocol("Xmodem checksum", "x", 2, ord("X")) +
             protocol("Hidden", "H", 0) + protocol("Local copy", "L", 3) +
             protocol("N" * 50, "Q", 2) + protocol("Keyless", None, 2))
put("protocol_list_host", "list", protocols)
put("protocol_list_host", "short-last", protocols[:800])
put("protocol_list_qwk", "menu-x", b"X\x00" + protocols)
put("protocol_list_qwk", "menu-enter", b"\r\x00" + protocols[:670 * 2 + 10])


# Reply packets.
def reply(status, to, sender, subject, area, body, blocks=None):
    body = body.encode("latin-1")
    body += b" " * ((-len(body)) % 128)
    count = 1 + len(body) // 128 if blocks is None else blocks
    header = bytearray(b" " * 128)
    header[0] = ord(status)
    header[1:8] = b"%-7d" % area
    header[8:16] = b"02-09-25"
    header[16:21] = b"12:30"
    header[21:46] = to.encode().ljust(25)
    header[46:71] = sender.encode().ljust(25)
    header[71:96] = subject.encode().ljust(25)
    header[116:122] = b"%-6d" % count
    struct.pack_into("<H", header, 123, area)
    return bytes(header) + body


head = b"TALVDEMO".ljust(128)
put("reply_import", "two-replies", head + reply(" ", "ALL", "JOHN DOE", "Hello", 1,
                                                "Line one\xe3Line two\xe3") +
    reply("*", "J.R. SMITH", "SOMEONE ELSE", "Private?", 3, "x" * 300))
put("reply_import", "control-and-unknown", head.lower() + reply(" ", "talvenix", "JOHN DOE",
                                                                "ctl", 1, "ADD 1") +
    reply(" ", "ALL", "JOHN DOE", "nowhere", 0, "x") + reply(" ", "ALL", "JOHN DOE", "ro", 2, "y"))
put("reply_import", "damaged", head + reply(" ", "ALL", "JOHN DOE", "ok", 1000, "z") +
    b"\x00" * 128)
put("reply_import", "bad-count", head + reply(" ", "ALL", "JOHN DOE", "one", 1, "", blocks=1))
put("reply_import", "wrong-id", b"OTHERBBS".ljust(128) + reply(" ", "ALL", "A", "s", 1, "t"))

# Telnet: cut count and cut sizes, then the wire bytes.
put("telnet_input", "negotiation", bytes([2, 3, 5]) + b"\xff\xfb\x01\xff\xfd\x03ab\r\n\xff\xffc\r\x00"
    b"\xff\xfa\x18\x00ANSI\xff\xf0d\xff\xf1")
put("telnet_input", "split-iac", bytes([3, 1, 1, 1]) + b"\xff\xff\xff\xfa\xff\xff\xf0\xff\xf0\r")

# Drop files: a name choice, then the text.
door32 = "2\r\n5\r\n38400\r\nTalvenix 1.0\r\n7\r\nAnn Lee\r\nannie\r\n20\r\n45\r\n1\r\n3\r\n"
put("drop_file", "door32", bytes([0]) + door32.encode())
doorsys = "\r\n".join(["COM1:", "38400", "8", "1", "19200", "Y", "Y", "Y", "Y", "Ann Lee",
                       "Town, Land", "555", "555", "secret", "20", "12", "03/05/94", "3600",
                       "60", "GR", "24", "Y", "", "", "", "7", "", "", "", "", "", "", "",
                       "", "Sysop", "annie"]) + "\r\n"
put("drop_file", "door-sys", bytes([1]) + doorsys.encode())
dorinfo = "Talvenix BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n0\r\nANN\r\nLEE\r\nTown\r\n1\r\n" \
          "20\r\n99999\r\n-1\r\n"
put("drop_file", "dorinfo", bytes([2]) + dorinfo.encode())
chain = "7\r\nannie\r\nAnn Lee\r\n\r\n30\r\nM\r\n0\r\n03/05/94\r\n80\r\n24\r\n20\r\n0\r\n0\r\n1\r\n1\r\n" \
        "3600\r\n"
put("drop_file", "chain", bytes([4]) + chain.encode())
put("drop_file", "by-content", bytes([6]) + door32.encode() + b"\x1atrailing")

# External support file lines.
put("support_order", "orders", "sample user:+15\r\nJOHN DOE : -30\r\n\r\nno colon here\r\n"
    ":12\r\n  spaced  name  :   7x\r\nBig:99999999999\r\nNeg:-2147483649\r\n")

# External support runs: interest, the users' time balance and one user's debt, then the file.
put("external_support", "pay-and-charge", bytes([10, 10, 0, 0, 0]) +
    b"sample user:+15\r\nJOHN DOE:-30\r\nsample user:+99\r\nnobody:5\r\n")
put("external_support", "loan-on-debt", bytes([25, 5, 0, 40, 0]) + b"John Doe:-100\r\nAnn Lee:0\r\n"
    b"Anna Berg:70000\r\n")

# What a telnet client sends a BBS: option answers, window size, terminal type, keys.
put("telnet_serve", "client", b"\xff\xfd\x01\xff\xfd\x03\xff\xfb\x18\xff\xfb\x1f"
    b"\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0\xff\xfa\x18\x00ANSI\xff\xf0"
    b"\xff\xfa\x20\x00" b"38400,38400\xff\xf0Ann Lee\r\nsecret\r\x00y\n\xff\xff")
put("telnet_serve", "cut-sub", b"abc\xff\xfa\x1f\x00\x50\xff")
