#!/bin/sh
# notices.sh MAP MINGW_COPYRIGHT GCC_COPYRIGHT OUTPUT: the notices of the
# runtime parts that the linker's map MAP shows linked into pick6.exe, in
# OUTPUT with CRLF line ends; the texts come from Debian's copyright files of mingw-w64
# (MINGW_COPYRIGHT) and of its GCC (GCC_COPYRIGHT). Each archive member is
# put under every notice whose paragraph names a file it is built from
# (mingw_pformat under both Lucent's and Keith Marshall's), else under the
# runtime's own; a member or archive of no part known here stops the
# build, so that none goes out without its notice.
set -euf  # no globbing: "*" is a pattern of the copyright file
map=$1 mingw=$2 gcc=$3 output=$4

# What the map shows linked from archives, as "archive member" lines.
members=$(sed -n 's#^\(/[^ ]*/\)\{0,1\}\([^/ (]*\.a\)(\([^)]*\))$#\2 \3#p' "$map" | sort -u)
[ -n "$members" ] || { echo "notices.sh: no archive members in $map" >&2; exit 1; }

# The mingw-w64 source file a member of its runtime is built from, by name
# (lib64_libmingwex_a-getopt.o is getopt.c).
source_of() { echo "$1" | sed -e 's/^lib64_lib[a-z0-9]*_a-//' -e 's/\.o$//'; }

# gdtoa's files, which the copyright file names by their directory.
gdtoa=" dmisc dtoa g__fmt g_dfmt g_ffmt g_xfmt gdtoa gethex gmisc hd_init hexnan misc qnan smisc strtodg strtodnrp
        strtof strtopx sum ulp "

# Each "Files:" pattern of the mingw-w64 copyright file, as "first|pattern"
# lines: first names the paragraph, by the first pattern it lists.
patterns=$(awk '
  /^Files:/ { files = 1; first = "" }
  /^[^ ]/ && !/^Files:/ { files = 0 }
  files { name = $0; sub(/^Files: */, "", name); sub(/^ +/, "", name); if (first == "") first = name
          print first "|" name }
' "$mingw")

# The paragraphs of the mingw-w64 copyright file that cover a member, by
# their first patterns: each that names a file the member is built from
# (mingw_pformat.c, mingw_pformat.*), else each whose directory's "*"
# holds one (gdtoa/*), else "*", the runtime's own: the particular before
# the general, as the copyright format reads them. Its files are those the
# copyright file names in the runtime, gdtoa's by their directory.
parts_of() {
  name=$(source_of "$1")
  paths=$(grep -oE "mingw-w64-crt/[^ ]*/$name\.[ch]" "$mingw" | sort -u || true)
  case $gdtoa in *" $name "*) paths="$paths mingw-w64-crt/gdtoa/$name.c" ;; esac
  named= directory=
  for path in $paths; do
    for line in $patterns; do
      first=${line%%|*} pattern=${line#*|}
      [ "$first" = '*' ] && continue
      # "*" matches across directories too, as the copyright format has it.
      case $path in
        $pattern)
          case $pattern in
            */\*) directory="$directory $first" ;;
            *) named="$named $first" ;;
          esac ;;
      esac
    done
  done
  found=${named:-${directory:-*}}
  echo "$found" | tr ' ' '\n' | sed '/^$/d' | sort -u
}

# The copyright lines and licence names of the paragraph of pattern.
paragraph() {
  awk -v pattern="$1" '
    /^Files:/ { inside = 0; files = 1 }
    /^[^ ]/ && !/^Files:/ { files = 0 }
    files { name = $0; sub(/^Files: */, "", name); sub(/^ +/, "", name); if (name == pattern) inside = 1 }
    inside && /^Copyright:/ { copying = 1; sub(/^Copyright: */, ""); print "Copyright " $0; next }
    inside && copying && /^ / { sub(/^ +/, ""); print "Copyright " $0; next }
    inside && /^License:/ { sub(/^License: */, ""); print "License " $0; exit }
    { copying = 0 }
  ' "$mingw"
}

# The members as lines of the form "archive: member member ...", each
# member by the name of its source; an import library's by their count.
listing() {
  tr ' ' '\n' | sed '/^$/d; s/(/ /; s/)$//' | awk '
    { archive = $1; name = $2; sub(/^lib64_lib[a-z0-9]*_a-/, "", name); sub(/\.o$/, "", name)
      count[archive]++; names[archive] = names[archive] " " name; if (name ~ /^lib.*[hst][0-9]*$/) stubs[archive] = 1 }
    END { for (a in count) print "    " a ":" (a in stubs ? " " count[a] " import stubs of its DLL" : names[a]) }
  ' | sort
}

# The text of licence name: the indented lines after its "License:" line.
licence_text() {
  awk -v name="$1" '
    $0 == "License: " name { found = 1; next }
    found && /^ / { line = substr($0, 2); if (line == ".") line = ""; print "    " line; printed = 1; next }
    found && printed { exit }
    found && !/^ / { found = 0 }
  ' "$mingw"
}

mingw_members=""
gcc_members=""
for line in $(echo "$members" | tr ' ' '|'); do
  archive=${line%%|*} member=${line#*|}
  case $archive in
    libmingw32.a|libmingwex.a|libmoldname.a|libkernel32.a|libmsvcrt.a|libshell32.a|libuser32.a|libadvapi32.a)
      mingw_members="$mingw_members $archive($member)" ;;
    libgcc.a|libgcc_eh.a|libstdc++.a|libssp.a|libssp_nonshared.a)
      gcc_members="$gcc_members $archive($member)" ;;
    *) echo "notices.sh: pick6.exe links $archive($member), whose notice is not known here" >&2; exit 1 ;;
  esac
done

notices() {
cat <<EOF
Notices of the runtime libraries linked into pick6.exe
=======================================================

pick6.exe is linked statically: beside pick6's own code (LICENSE.txt) it
holds parts of the mingw-w64 runtime and of GCC's runtime libraries, listed
here with their notices, as the linker placed them (its map, -Wl,-Map).
EOF

if [ -n "$mingw_members" ]; then
  # "first member" lines: each member under each paragraph that covers it.
  covered=$(for m in $mingw_members; do
    member=${m#*(}; member=${member%)}
    for part in $(parts_of "$member"); do echo "$part $(source_of "$member")"; done
  done | sort -u)
  parts=$(echo "$covered" | cut -d' ' -f1 | sort -u)
  cat <<EOF

The mingw-w64 runtime
---------------------
Its start-up code, C library additions and import libraries:
EOF
  echo "$mingw_members" | listing | fold -s -w 76 | sed '2,$s/^\([^ ]\)/        \1/'
  for part in $parts; do
    info=$(paragraph "$part")
    [ -n "$info" ] || { echo "notices.sh: no paragraph for $part in $mingw" >&2; exit 1; }
    echo
    if [ "$part" = '*' ]; then
      echo "All of it but what follows:"
    else
      names=$(echo "$covered" | awk -v part="$part" '$1 == part { printf " %s", $2 }')
      echo "Of it,$names:"
    fi
    echo "$info" | sed -n 's/^Copyright /    Copyright (c) /p'
    licences=$(echo "$info" | sed -n 's/^License //p' | sed 's/ and /\n/g')
    for licence in $licences; do
      text=$(licence_text "$licence")
      [ -n "$text" ] || { echo "notices.sh: no text for the licence $licence in $mingw" >&2; exit 1; }
      echo "  under the licence $licence:"
      echo
      echo "$text"
    done
  done
fi

if [ -n "$gcc_members" ]; then
  cat <<EOF

GCC's runtime libraries
-----------------------
Copyright (c) the Free Software Foundation, Inc. Licensed under the GNU
General Public License, version 3 or later, with version 3.1 of the GCC
Runtime Library Exception, which allows them to be linked into a program
under terms of its own choosing. Linked in:
EOF
  echo "$gcc_members" | listing | fold -s -w 76 | sed '2,$s/^\([^ ]\)/        \1/'
  echo
  text=$(sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/requirements of the license of GCC\.$/p' "$gcc")
  [ -n "$text" ] || { echo "notices.sh: no GCC Runtime Library Exception in $gcc" >&2; exit 1; }
  echo "$text" | sed 's/^/    /'
fi
}

notices >"$output.lf"
sed 's/$/\r/' "$output.lf" >"$output"
rm -f "$output.lf"
