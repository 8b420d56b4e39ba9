#!/usr/bin/env python3
"""Zips the page's folder as pick6-VERSION-web.zip, reproducibly.

The same folder gives the same bytes in any time zone, file order or
umask: the entries sorted by name under one top folder, each dated by
SOURCE_DATE_EPOCH (else the date of the changelog's latest entry) in UTC,
readable by all, compressed alike.

  zip_site.py SITE_DIR OUTPUT.zip TOP_FOLDER CHANGELOG
"""

import email.utils
import os
import sys
import time
import zipfile


def release_epoch(changelog):
    if "SOURCE_DATE_EPOCH" in os.environ:
        return int(os.environ["SOURCE_DATE_EPOCH"])
    with open(changelog, encoding="utf-8") as lines:
        for line in lines:
            if line.startswith(" -- ") and ">  " in line:
                return int(email.utils.parsedate_to_datetime(line.split(">  ", 1)[1].strip()).timestamp())
    raise SystemExit(f"{changelog}: no dated entry")


def main():
    site, output, top, changelog = sys.argv[1:5]
    # A zip dates its entries from 1980 on, in two-second steps.
    dated = time.gmtime(max(release_epoch(changelog), 315532800))[:6]
    names = sorted(os.listdir(site))
    with zipfile.ZipFile(output + ".part", "w") as archive:
        for name in names:
            entry = zipfile.ZipInfo(f"{top}/{name}", date_time=dated)
            entry.create_system = 3  # Unix, so that the mode below is read
            entry.external_attr = 0o100644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(site, name), "rb") as file:
                archive.writestr(entry, file.read(), compresslevel=9)
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main()
