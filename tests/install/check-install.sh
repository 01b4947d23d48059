#!/usr/bin/env bash
# Installs the build as `make install` does (scripts/install-program) into a private home,
# with a picture viewer of the "system" as the default for pictures, and checks what the
# desktop reads there: a desktop entry that validates without a hint, runs the installed
# command by its absolute path (quoted where the path needs it) and takes the URL scheme and
# projects but no pictures; the picture defaults unchanged, Vorlix the default for its own
# types; the icon, the project file type, and the program with its helpers, stripped.
# Its last words say where to start it, from the applications menu only where the desktop
# reads the prefix's share folder, and otherwise how to make it do so; the installed
# command's help names the guide by its plain path. Then uninstalls it as `make uninstall`
# does and checks that the home is as it was. Besides, `make install`'s own build folder,
# configured as it configures it, builds the program and its helpers and no tests.
# Arguments: the source folder, the build folder and the project extension.
set -euo pipefail
source=$1
build=$2
extension=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }

home=$scratch/home
system=$scratch/system
mkdir -p "$home/.config" "$system/applications"
printf '[Default Applications]\ntext/plain=viewer.desktop\n' >"$home/.config/mimeapps.list"
printf '[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %%f\nMimeType=image/png;image/jpeg;\n' \
    >"$system/applications/viewer.desktop"
update-desktop-database -q "$system/applications"
# Only this environment: xdg-mime answers as on a desktop it knows nothing special of.
in_home() {
    env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_DATA_DIRS="$system" "$@"
}
default_for() { in_home xdg-mime query default "$1"; }
snapshot() { (cd "$home" && find . -printf '%p %y\n' | sort && find . -type f -exec sha1sum {} + | sort); }

before=$(snapshot)
[[ "$(default_for image/png)" == viewer.desktop ]] || fail "the fixture's viewer is not the default for pictures"

prefix=$home/.local
said=$(in_home "$source/scripts/install-program" "$build" "$prefix")
[[ "$(tail -n 1 <<<"$said")" == *"start it with $prefix/bin/vorlix or from the applications menu." ]] ||
    fail "the install's last words: $said"

entry=$prefix/share/applications/org.vorlix.Vorlix.desktop
hints=$(desktop-file-validate "$entry")
[[ -z "$hints" ]] || fail "desktop-file-validate: $hints"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ "$exec_line" == "$prefix/bin/vorlix %U" ]] || fail "the entry runs $exec_line, not $prefix/bin/vorlix"
mimetypes=$(sed -n 's/^MimeType=//p' "$entry")
for type in x-scheme-handler/vorlix application/x-vorlix-project; do
    [[ ";$mimetypes" == *";$type;"* ]] || fail "the desktop entry does not take $type"
    [[ "$(default_for "$type")" == org.vorlix.Vorlix.desktop ]] || fail "Vorlix is not the default for $type"
done
[[ "$mimetypes" != *image/* ]] || fail "the desktop entry takes pictures: $mimetypes"
for type in image/png image/jpeg; do
    [[ "$(default_for "$type")" == viewer.desktop ]] || fail "the install took the default for $type"
done
# A prefix with characters that the Exec key must quote.
odd_prefix="$scratch/a \"b\" \$c 100%"
cmake -DCMAKE_INSTALL_PREFIX="$odd_prefix" -Dvorlix_desktop_entry_folder="$scratch/odd" \
    -Dvorlix_desktop_entry_template="$source/src/app/org.vorlix.Vorlix.desktop.in" \
    -P "$source/cmake/InstallDesktopEntry.cmake" >/dev/null
odd_entry=$odd_prefix/share/applications/org.vorlix.Vorlix.desktop
hints=$(desktop-file-validate "$odd_entry")
[[ -z "$hints" ]] || fail "desktop-file-validate: $hints"
odd_exec=$(sed -n 's/^Exec=//p' "$odd_entry")
[[ "$odd_exec" == '"'"$scratch"'/a \\"b\\" \\$c 100%%/bin/vorlix" %U' ]] || fail "the entry runs $odd_exec"

icon=$(sed -n 's/^Icon=//p' "$entry")
test -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg"
grep -qx "50:application/x-vorlix-project:\*\.$extension" "$prefix/share/mime/globs2" ||
    fail "the project file type is not registered for *.$extension"
test -s "$prefix/share/doc/vorlix/README.md"

test -x "$prefix/bin/vorlix"
guide=$(in_home "$prefix/bin/vorlix" --help | sed -n 's/^Per saperne di più: //p')
[[ "$guide" == "$(realpath "$prefix/share/doc/vorlix/README.md")" && "$guide" != *..* ]] ||
    fail "vorlix --help names the guide as $guide"
test -x "$prefix/lib/vorlix/vorlix"
test -x "$prefix/lib/vorlix/vorlix-update-download"
test -x "$prefix/lib/vorlix/vorlix-heif-decode"
compgen -G "$prefix/lib/vorlix/*recognition*" >/dev/null
for binary in "$prefix/bin/vorlix" "$prefix"/lib/vorlix/*; do
    [[ "$binary" == *.txt ]] && continue
    ! readelf -S -W "$binary" | grep -qE '\.(debug_info|symtab) ' || fail "$binary keeps its debugging information"
done

# A prefix whose share folder the desktop reads only once XDG_DATA_DIRS names it.
elsewhere=$scratch/opt
said=$(in_home "$source/scripts/install-program" "$build" "$elsewhere")
[[ "$said" != *"applications menu."* && "$said" == *"does not read $elsewhere/share"* &&
    "$said" == *"XDG_DATA_DIRS=$elsewhere/share:\${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"* ]] ||
    fail "an install the desktop cannot see says: $said"
said=$(in_home env XDG_DATA_DIRS="$system:$elsewhere/share/" "$source/scripts/install-program" "$build" "$elsewhere")
[[ "$(tail -n 1 <<<"$said")" == *"or from the applications menu." ]] ||
    fail "an install among XDG_DATA_DIRS says: $said"
in_home "$source/scripts/uninstall-program" "$elsewhere" >/dev/null

in_home "$source/scripts/uninstall-program" "$prefix" >/dev/null
[[ "$(snapshot)" == "$before" ]] || fail "the uninstall left the home changed:
$(diff <(echo "$before") <(snapshot))"
[[ -z "$(default_for x-scheme-handler/vorlix)" ]] || fail "vorlix:// still has a default"
# `make install` builds in a folder of its own, configured without the tests.
install_build=$scratch/install-build
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source" --no-print-directory install-configure \
    INSTALL_BUILD_DIR="$install_build" CMAKE_FLAGS= >/dev/null
targets=$(ninja -C "$install_build" -t targets all | sed 's/:.*//')
grep -qx vorlix_program <<<"$targets" || fail "make install's build folder does not build the program"
tests=$(grep -cE '^vorlix_[a-z0-9_]+_(tests|bench)$' <<<"$targets" || true)
[[ "$tests" == 0 ]] || fail "make install's build folder builds $tests test and benchmark programs"

echo "installed, registered and uninstalled"
