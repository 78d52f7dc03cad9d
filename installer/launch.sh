#!/bin/sh
# Runs the installer in this terminal, from its disk (drive A:), installing
# onto scratch drives under the build tree (C: and D:, unless PC_DRIVE_C and
# PC_DRIVE_D say otherwise); then says how to start the installed park game.
here="$(cd "$(dirname "$0")" && pwd)"
c="${PC_DRIVE_C:-$here/drive-c}"
d="${PC_DRIVE_D:-$here/drive-d}"
mkdir -p "$c" "$d" || exit 1

status=0
PC_HOST=headless PC_DRIVE_A="$here/disk" PC_DRIVE_C="$c" PC_DRIVE_D="$d" \
  PC_PROFILE="dos.start_drive=A${PC_PROFILE:+;$PC_PROFILE}" "$here/installer" "$@" || status=$?

# DOS has no executable bit: the unpacked program gets it here.
for wm in "$c"/[Ww][Mm][Dd][Ee][Mm][Oo] "$d"/[Ww][Mm][Dd][Ee][Mm][Oo]; do
  for park in "$wm"/[Pp][Aa][Rr][Kk]; do
    [ -f "$park" ] || continue
    chmod +x "$park"
    echo
    echo "The park game is in $wm; to start it:"
    echo "  cd '$wm' && ./$(basename "$park")"
    [ $status -eq 0 ] || echo "(To install it again, remove $wm first.)"
  done
done
exit $status
