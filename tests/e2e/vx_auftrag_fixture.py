#!/usr/bin/env python3
"""Writes the files of VX-Auftrag that the program reads and updates, for the
end-to-end test: its parameter file, the documents, the collective
references and the customers, with index files of its own format; and the
transfer file VXAUF.DBF with items waiting to be taken over.

  vx_auftrag_fixture.py vx DIR             VX-Auftrag's directory
  vx_auftrag_fixture.py transfer PROGDIR   VXAUF.DBF with three items
"""
import datetime
import os
import struct
import sys


def write_dbf(path, fields, rows):
    """fields: (name, type, length, decimals); rows: tuples of values."""
    reclen = 1 + sum(f[2] for f in fields)
    today = datetime.date.today()
    head = struct.pack("<BBBBIHH20x", 3, today.year - 1900, today.month, today.day,
                       len(rows), 32 + 32 * len(fields) + 1, reclen)
    desc = b""
    for name, typ, length, dec in fields:
        desc += struct.pack("<11sc4xBB14x", name.encode(), typ.encode(), length, dec)
    body = b""
    for row in rows:
        rec = b" "
        for (name, typ, length, dec), v in zip(fields, row):
            if typ == "N":
                rec += ("%*.*f" % (length, dec, v)).encode()
            elif typ == "D":
                rec += v.strftime("%Y%m%d").encode()
            else:
                rec += str(v).ljust(length)[:length].encode("cp437")
        body += rec
    with open(path, "wb") as f:
        f.write(head + desc + b"\r" + body + b"\x1a")


def foreign_index(path, key):
    data = bytearray(1024)
    data[0] = 6
    data[22:22 + len(key)] = key.encode()
    with open(path, "wb") as f:
        f.write(bytes(data))


def vx(d):
    write_dbf(os.path.join(d, "para01.dbf"), [("FIRMA", "C", 30, 0)], [("VX Test",)])
    write_dbf(os.path.join(d, "SCHRIFT.DBF"),
              [("AUFNR", "C", 10, 0), ("KUNDNR", "C", 15, 0), ("ENDPREIS", "N", 12, 2),
               ("BEZSUMME", "N", 12, 2), ("OKDAT", "C", 8, 0), ("BEZDAT", "C", 8, 0),
               ("KONDAT", "C", 8, 0), ("AUFSTAT", "C", 2, 0), ("OK", "C", 1, 0)],
              [("A-0001", "K-7", 238.0, 0.0, "", "", "", "RE", ""),
               ("A-0002", "K-8", 107.0, 0.0, "", "", "", "RE", "")])
    write_dbf(os.path.join(d, "SCHNR.DBF"), [("RECNR", "C", 6, 0), ("AUFNR", "C", 10, 0)], [])
    write_dbf(os.path.join(d, "KUNDEN1.DBF"),
              [("KUNDNR", "C", 15, 0), ("KUSALDO", "N", 12, 2), ("KUMSATZ", "N", 12, 2)],
              [("K-7", 0.0, 238.0), ("K-8", 0.0, 107.0)])
    for name, key in (("SCHAUNR.NTX", "AUFNR"), ("SCHKUNR.NTX", "KUNDNR"), ("SCHF11.NTX", "F11"),
                      ("SCHF12.NTX", "F12"), ("SCHF13.NTX", "F13"), ("SCHSTAT.NTX", "AUFSTAT"),
                      ("SC1RECNR.NTX", "RECNR"), ("KU1KUNR.NTX", "KUNDNR")):
        foreign_index(os.path.join(d, name), key)


def transfer(prog, year):
    write_dbf(os.path.join(prog, "VXAUF.DBF"),
              [("MARKIERT", "C", 1, 0), ("AUFNR", "C", 10, 0), ("RECNR", "C", 20, 0),
               ("KUNDNR", "C", 15, 0), ("AUFDATUM", "D", 8, 0), ("PREIS", "N", 12, 2),
               ("SATZ", "N", 5, 2), ("STATUS", "C", 2, 0), ("SU_REC", "C", 6, 0),
               ("KUNAME", "C", 25, 0)],
              [(" ", "A-0001", "R-1001", "K-7", datetime.date(year, 2, 3), 238.0, 19.0, "RE", "",
                "Maier"),
               (" ", "A-0002", "R-1002", "K-8", datetime.date(year, 2, 4), 107.0, 7.0, "RE", "",
                "Huber"),
               (" ", "A-0003", "R-1003", "K-9", datetime.date(year - 1, 12, 30), 50.0, 19.0,
                "RE", "", "Alt")])


if __name__ == "__main__":
    if sys.argv[1] == "vx":
        vx(sys.argv[2])
    else:
        transfer(sys.argv[2], int(sys.argv[3]))
