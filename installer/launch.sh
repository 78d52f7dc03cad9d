#!/usr/bin/env bash
# Runs the installer in this terminal, from its disk (drive A:), installing
# onto scratch drives C: and D: (unless PC_DRIVE_C and PC_DRIVE_D say
# otherwise) in the player's run directory (PLAY_RUN_DIR, which ./play
# sets; beside this launcher without it). Under ./play the disk is the
# player's copy of the one the build wrote, in the run directory: a player
# may install onto A: as onto any drive, and the build's disk stays as
# built. Then it lists the park games installed on the drives it mapped,
# says so when the chosen drive already held one, and after a failed
# installation says which directory to remove to try again.
here="$(cd "$(dirname "$0")" && pwd)"
base="${PLAY_RUN_DIR:-$here}"
declare -A drive=()
for letter in {A..Z}; do
  var="PC_DRIVE_$letter"
  [ -n "${!var:-}" ] && drive[$letter]="${!var}"
done
drive[A]="$base/disk"
if [ "$base" != "$here" ]; then
  "@DOSFIVE_SEED_TOOL@" "$here/disk" "$base/disk" || exit 1
fi
# A drive the player names must be there (a mistyped one is not made); the
# scratch drives are made on first use.
for letter in C D; do
  if [ -n "${drive[$letter]:-}" ]; then
    if [ ! -d "${drive[$letter]}" ]; then
      echo "installer: PC_DRIVE_$letter: ${drive[$letter]} is not a directory" >&2
      exit 2
    fi
  else
    drive[$letter]="$base/drive-${letter,,}"
    mkdir -p "${drive[$letter]}" || exit 1
  fi
done

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# The console is read back for the drive the player chose.
PC_HOST=headless PC_DRIVE_A="${drive[A]}" PC_DRIVE_C="${drive[C]}" PC_DRIVE_D="${drive[D]}" \
  PC_PROFILE="dos.start_drive=A${PC_PROFILE:+;$PC_PROFILE}" "$here/installer" "$@" | tee "$log"
status=${PIPESTATUS[0]}

# A complete installation holds the unpacked park program and no longer
# the archive, which the installer deletes last.
complete() {
  local parks=("$1"/[Pp][Aa][Rr][Kk]) archives=("$1"/[Gg][Aa][Mm][Ee].[Ee][Xx][Ee])
  [ -f "${parks[0]}" ] && [ ! -e "${archives[0]}" ]
}

chosen="$(sed -n 's/^ Installing to \([A-Za-z]\):.*/\1/p' "$log" | tail -n 1 | tr a-z A-Z)"
failed=""
already=""
if [ "$status" -ne 0 ] && [ -n "$chosen" ] && [ -n "${drive[$chosen]:-}" ]; then
  for wm in "${drive[$chosen]}"/[Ww][Mm][Dd][Ee][Mm][Oo]; do
    [ -d "$wm" ] || continue
    # A second run finds the first one's directory and changes nothing:
    # the game there, and the player's saves, are not to be removed.
    if grep -q '^ Cannot create directory' "$log" && complete "$wm"; then
      already="$wm"
    else
      failed="$wm"
    fi
  done
fi
if [ -n "$already" ]; then
  echo
  echo "The park game is already installed in $already (drive $chosen:)."
fi

# DOS has no executable bit: the unpacked program gets it here.
for letter in $(printf '%s\n' "${!drive[@]}" | sort); do
  for wm in "${drive[$letter]}"/[Ww][Mm][Dd][Ee][Mm][Oo]; do
    [ "$wm" != "$failed" ] || continue
    for park in "$wm"/[Pp][Aa][Rr][Kk]; do
      [ -f "$park" ] || continue
      chmod +x "$park"
      echo
      echo "The park game is in $wm (drive $letter:); to start it:"
      echo "  cd '$wm' && ./$(basename "$park")"
    done
  done
done
if [ -n "$failed" ]; then
  echo
  echo "The installation did not finish; to try again, remove $failed"
fi
exit "$status"
