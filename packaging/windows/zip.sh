#!/bin/sh
# zip.sh STAGE ZIP RELEASED EXE STRIP: makes ZIP of the Windows package's
# files in STAGE and EXE stripped by STRIP, the same bytes for the same
# files: the .exe's time stamp and every entry's date SOURCE_DATE_EPOCH or,
# unset, RELEASED (seconds since 1970), in UTC (a zip's times are local
# ones); the entries in one order, with fixed modes and no extra fields.
set -eu
stage=$1 zip=$2 exe=$4 strip=$5
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$3}
export SOURCE_DATE_EPOCH  # strip dates the .exe by it
cp "$exe" "$stage/pick6.exe"
"$strip" "$stage/pick6.exe"
cd "$stage"
files="LICENSE.txt NOTICES.txt README.txt pick6.exe"
chmod 644 LICENSE.txt NOTICES.txt README.txt
chmod 755 pick6.exe
touch -d "@$SOURCE_DATE_EPOCH" $files
rm -f "$zip"
TZ=UTC0 zip -q -X -9 "$zip" $files
