#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop user
# gets: the programs, the menu entries, the icons, the two file types known
# by name and by content, the manual page and the completion of gkt; then
# starts Ostrel as its menu entry does, with a file to open.
set -u
build=$1
mimetype=$2
for tool in desktop-file-validate xmllint update-mime-database appstreamcli; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool missing (scripts/setup installs it)"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

cmake --install "$build" --prefix "$prefix" > "$tmp/install.log"
check "install exits 0" '[ $? -eq 0 ]' || cat "$tmp/install.log"
share=$prefix/share
icons=$share/icons/hicolor/scalable

for p in ostrel gkt gkt4100-sim; do
  check "bin/$p" '[ -x "$prefix/bin/$p" ]'
done
check "ostrel's entry" '[ -f "$share/applications/gkt4100-ostrel.desktop" ]'
check "ostrel's icon" 'xmllint --noout "$icons/apps/gkt4100-ostrel.svg"'
# Vokalo's window comes with its own target; its files come with it.
if [ -x "$prefix/bin/vokalo" ]; then
  check "vokalo's entry" '[ -f "$share/applications/gkt4100-vokalo.desktop" ]'
  check "vokalo's icon" 'xmllint --noout "$icons/apps/gkt4100-vokalo.svg"'
else
  check "no vokalo entry without vokalo" '[ ! -e "$share/applications/gkt4100-vokalo.desktop" ]'
fi
for t in configuration voice; do
  check "$t file icon" 'xmllint --noout "$icons/mimetypes/application-x-gkt4100-$t.svg"'
done
check "file types" 'xmllint --noout "$share/mime/packages/gkt4100.xml"'
# Every program has its manual page, gzipped with no name or time in it.
for p in gkt gkt4100-sim ostrel vokalo; do
  [ -x "$prefix/bin/$p" ] || continue
  page=$share/man/man1/$p.1.gz
  check "manual page $p" '[ -f "$page" ] && gzip -t "$page" && [ "$(od -An -tu1 -j4 -N4 "$page" | tr -d " ")" = 0000 ]'
  check "manual page $p renders" 'LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null | grep -c . | grep -qx 0'
done
check "gkt's manual page" 'LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$share/man/man1/gkt.1.gz" 2>&1 | grep -q "voice-program FILE"'
# The package's documents: the licence, the changelog, the serial port group.
doc=$share/doc/gkt4100
check "copyright" 'grep -q "^License: GPL-3+" "$doc/copyright"'
check "changelog" 'zcat "$doc/changelog.gz" | head -n 1 | grep -qE "^gkt4100 \([0-9.]+(\+git[0-9]+\.[0-9a-f]+)?\) "'
check "README.Debian" 'grep -q dialout "$doc/README.Debian"'
for m in "$share"/metainfo/*.metainfo.xml; do
  check "valid $(basename "$m")" 'appstreamcli validate --no-net "$m" > "$tmp/appstream.log" 2>&1' || cat "$tmp/appstream.log"
done
check "metainfo of both windows" '[ $(ls "$share"/metainfo/*.metainfo.xml | wc -l) -eq $(ls "$share"/applications/*.desktop | wc -l) ]'
check "completion" 'bash -n "$share/bash-completion/completions/gkt"'
check "completion defines _gkt" 'grep -q "complete -F _gkt gkt" "$share/bash-completion/completions/gkt"'

# gkt's help: every command answers --help, also after a file command's
# words (never taken for a file name), and the manual page knows it too.
gkt=$prefix/bin/gkt
man_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$share/man/man1/gkt.1.gz" 2>/dev/null)
mkdir -p "$tmp/help" && cd "$tmp/help"
for c in cnt vce identify program read compare voice-program voice-read voice-compare; do
  check "gkt --help lists $c" '"$gkt" --help | grep -qE "^  $c( |$)"'
  check "gkt $c --help" '"$gkt" $c --help | grep -q "gkt.* $c"'
  check "manual page lists $c" 'grep -qE "^ +$c( |$)" <<< "$man_text"'
done
for words in "cnt new" "cnt dump" "cnt diff a" "vce new" "vce import f 0" "vce export f 0"; do
  check "gkt $words --help" '"$gkt" $words --help > out.txt && [ -s out.txt ] && [ ! -e --help ]'
done
cd - > /dev/null

# Every installed entry is valid and names an installed program and icon.
for entry in "$share"/applications/*.desktop; do
  check "valid $(basename "$entry")" 'desktop-file-validate "$entry"'
  exe=$(sed -n 's/^TryExec=//p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  check "$(basename "$entry") program" '[ -x "$prefix/bin/$exe" ]'
  check "$(basename "$entry") icon" '[ -f "$icons/apps/$icon.svg" ]'
  check "$(basename "$entry") takes one file" 'grep -q "^Exec=$exe --desktop-start %f$" "$entry"'
done

# The file types, from the prefix's own database only.
update-mime-database "$share/mime"
check "database built" '[ -f "$share/mime/mime.cache" ]'
work=$tmp/work
mkdir -p "$work"
"$prefix/bin/gkt" cnt new "$work/site.cnt"
"$prefix/bin/gkt" vce new "$work/set.vce"
cp "$work/site.cnt" "$work/site-without-extension"
cp "$work/set.vce" "$work/set-without-extension"
cp "$work/set.vce" "$work/voice-named.cnt"
printf 'not a configuration\n' > "$work/other.cnt.txt"
query() { XDG_DATA_HOME=$tmp/nodata XDG_DATA_DIRS=$share "$mimetype" "$@"; }
conf="application/x-gkt4100-configuration application-x-gkt4100-configuration"
voice="application/x-gkt4100-voice application-x-gkt4100-voice"
check ".cnt by name" '[ "$(query "$work/site.cnt")" = "$conf" ]'
check ".vce by name" '[ "$(query "$work/set.vce")" = "$voice" ]'
check ".cnt by content" '[ "$(query "$work/site-without-extension")" = "$conf" ]'
check ".vce by content" '[ "$(query "$work/set-without-extension")" = "$voice" ]'
check "content alone" '[ "$(query --content "$work/voice-named.cnt")" = "$voice" ]'
check "another file is not taken" '[ "$(query "$work/other.cnt.txt" | cut -d" " -f1)" != application/x-gkt4100-configuration ]'
check "an empty file is not taken" ': > "$work/empty" && [ "$(query "$work/empty" | cut -d" " -f1)" != application/x-gkt4100-configuration ]'

# Started as the menu entry starts it, with a file to open: the working files
# go to the user's data folder, and the file is what the window held.
entry=$share/applications/gkt4100-ostrel.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
data=$tmp/data
mkdir -p "$tmp/runtime" && chmod 700 "$tmp/runtime"
cd "$work"
read -r -a cmd <<< "${exec_line/\%f/$work/site-without-extension}"
PATH=$prefix/bin:$PATH XDG_DATA_HOME=$data XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=offscreen \
  "${cmd[@]}" 2> "$tmp/ostrel.err" &
pid=$!
for _ in $(seq 50); do
  [ -S "$tmp/runtime/ostrel-$(id -un)" ] && break
  sleep 0.1
done
sleep 1
kill -TERM "$pid"
wait "$pid"
check "ostrel from the menu exits 0" '[ $? -eq 0 ]' || cat "$tmp/ostrel.err"
check "working file in the data folder" 'cmp -s "$data/gkt4100/ostrel/default.cnt" "$work/site.cnt"'
check "settings file in the data folder" '[ -f "$data/gkt4100/ostrel/DORIzuv.cfg" ]'
check "data folder private" '[ "$(stat -c %a "$data/gkt4100/ostrel")" = 700 ]'
check "nothing where it started" '[ ! -e "$work/default.cnt" ]'
exit $fail
