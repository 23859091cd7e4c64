#!/usr/bin/env bash
# Installers made by the qel tool with the Windows module, run under Wine
# from start to end:
#   run_installers.sh QEL MODULE ANSWER_WINDOW WORK SCREENS
# Each case builds an installer in WORK/runs/CASE and runs it unattended. No
# one is there to press a button, so every dialog a script opens closes
# itself in its initialisation block; ANSWER_WINDOW stands in for the user
# only where no script can: the message box shown before the script is
# loaded, the password dialog, the system's folder browser, the window in
# which the shell shows a new program group, and the dialogs left open to
# watch their text fade or to close through their close box.
# The helpers built beside ANSWER_WINDOW: read_resources.exe reads an
# installer's version information and manifest through the system, and
# planted.dll is planted beside installers under the names of system
# libraries. One picture of each standard dialog goes to SCREENS.
# All cases share one virtual display and the Wine prefix WORK/wineprefix,
# which only this test uses. Exits 77 when something it needs is missing.
set -u
qel=$1 module=$2 answer=$3 work=$4 screens=${5:-$4/screens}
root=$(cd "$(dirname "$0")/../.." && pwd)
# The cases run in folders of their own: every path given is made absolute.
absolute() { case $1 in /* | "") printf '%s' "$1" ;; *) printf '%s' "$PWD/$1" ;; esac; }
qel=$(absolute "$qel") module=$(absolute "$module") answer=$(absolute "$answer") work=$(absolute "$work")
screens=$(absolute "$screens")
helpers=$(dirname "$answer")

skip() { echo "skipped: $*"; exit 77; }
for tool in wine wineserver Xvfb timeout; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -f "$module" ] || skip "no Windows module at $module"
[ -n "$answer" ] && [ -f "$answer" ] || skip "the window answerer was not built (no cross compiler)"

# Wine and the programs it starts find a home of their own: the shell's
# folders of the prefix are not linked to the real ones.
mkdir -p "$work/home" "$work/runs" "$screens"
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all HOME=$work/home
# A new prefix asks for no add-ons; the shell's new menu items are not
# copied to the desktop's menu.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME XDG_RUNTIME_DIR
# The system's dialogs are found by their captions, in English.
export LC_ALL=C.UTF-8

# The X server picks a free display itself, so parallel tests never race
# for one.
. "$(dirname "$0")/../support/virtual_display.sh"
pipe=$(mktemp -d "${TMPDIR:-/tmp}/qel-wine.XXXXXX") || exit 1
server=
cleanup() {
  wineserver -k >/dev/null 2>&1
  stop_virtual_display
  rm -rf "$pipe"
}
trap cleanup EXIT
trap 'exit 129' HUP INT TERM
start_virtual_display "$pipe" || skip "the virtual display did not start"

# A server left running in the prefix by an interrupted run would still talk
# to a display that is gone.
wineserver -k >/dev/null 2>&1
# The prefix is marked once made whole: one that an interrupted run left
# half made is made again.
if [ ! -f "$WINEPREFIX/.qel-made" ]; then
  rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX" || exit 1
  timeout 300 wineboot -i >"$work/wineboot.txt" 2>&1 && wineserver -w ||
    { cat "$work/wineboot.txt"; echo "FAIL: the prefix was not made"; exit 1; }
  touch "$WINEPREFIX/.qel-made"
fi
# One server for all the cases, kept until the end: each program it starts
# then starts in a fraction of a second.
wineserver -p
# No window manager runs on the virtual display: Wine places the windows
# itself instead of waiting (2 s each time a window goes) for a manager
# that never answers.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# The dialogs show Chinese, Japanese and Korean in the free font the
# machine has, as Windows links its own fonts for them.
wine regedit /S "$(winepath -w "$root/tests/wine/cjk_fonts.reg")" >/dev/null 2>&1

# The program menu the installers write to: the machine's, since a run
# under Wine may write there. read_link prints what a shortcut holds.
menu=$(find "$WINEPREFIX/drive_c/ProgramData" -type d -path "*/Start Menu/Programs" | head -n 1)
read_link() { wine "$helpers/read_link.exe" "$(winepath -w "$1")" 2>/dev/null | tr -d '\r'; }

failures=0
current=
fail() {
  echo "FAIL $current: $*"
  failures=$((failures + 1))
}

# new CASE: a fresh folder WORK/runs/CASE with an empty payload; cd there.
new() {
  current=$1
  rm -rf "$work/runs/$1"
  mkdir -p "$work/runs/$1/payload"
  cd "$work/runs/$1" || exit 1
}

# build SCRIPT [OPTIONS...]: packs the payload with the script as its
# comment and joins it to the module as setup.exe.
build() {
  printf '%s' "$1" >script.txt
  shift
  # as qel chooses: a script that places no uninstaller gets the module without one
  local use=$module lite=${module%.exe}-lite.exe
  if [ -f "$lite" ] && ! grep -qiE '^[[:space:]]*uninstaller([[:space:]]|$)' script.txt; then use=$lite; fi
  (cd payload && "$qel" a "$@" -z ../script.txt --sfx "$use" ../setup.exe *) >qel.txt 2>&1 ||
    { fail "qel a failed: $(cat qel.txt)"; return 1; }
}

# run_setup: runs setup.exe here; its exit code (124 when it did not end,
# which a dialog that stays open would cause).
run_setup() {
  timeout -k 5 120 wine setup.exe >out.txt 2>err.txt
}

# expect_code CODE: the exit code of the last run_setup.
expect_code() {
  [ "$code" -eq "$1" ] || fail "exit code $code, expected $1$( [ -s err.txt ] && printf '\n%s' "$(cat err.txt)")"
}

# wait_gone PATH: waits up to a minute until PATH is gone.
wait_gone() {
  local tries=0
  while [ -e "$1" ] && [ $tries -lt 600 ]; do sleep 0.1; tries=$((tries + 1)); done
}

# same_tree A B: the same files, folders, bytes, modification times (to the
# two seconds that the archive keeps) and read-only bits.
same_tree() {
  diff -r "$1" "$2" >diff.txt 2>&1 || { fail "the installed tree differs: $(cat diff.txt)"; return; }
  (cd "$1" && find . | sort) >a.list
  (cd "$2" && find . | sort) >b.list
  diff a.list b.list >/dev/null || { fail "other names installed: $(diff a.list b.list)"; return; }
  while IFS= read -r path; do
    local a=$1/$path b=$2/$path
    if [ -f "$a" ]; then
      local ta tb
      ta=$(stat -c %Y "$a") tb=$(stat -c %Y "$b")
      [ $((ta - ta % 2)) -eq "$tb" ] || fail "$path: modified at $tb, expected $((ta - ta % 2))"
    fi
    # The owner's write bit (test -w is true for root whatever the mode).
    [ $((0$(stat -c %a "$a") & 0200)) -eq $((0$(stat -c %a "$b") & 0200)) ] || fail "$path: read-only bit differs"
  done <a.list
}

# A compressed solid archive through the standard dialogs: nested folders,
# an empty folder, a read-only file, an empty file, text and binary data.
case_solid() {
  new solid
  mkdir -p payload/docs/deep/er payload/docs/nothing
  seq 1 20000 >payload/numbers.txt
  touch -d '2001-02-03 04:05:07' payload/numbers.txt
  printf 'the guide\r\n' >payload/docs/guide.txt
  : >payload/docs/empty.txt
  printf 'keep me\n' >payload/docs/readonly.txt
  chmod 444 payload/docs/readonly.txt
  cp "$module" payload/docs/deep/er/module.bin
  build 'Setup
{
OpenDialog Welcome
OpenDialog Licence
OpenDialog Destination
If accepted
{
OpenDialog Progress
}
OpenDialog Finish
}
Welcome:
{
SetText $101,"Nobody will press Next: this dialog closes itself."
CloseDialog
}
Licence:
{
SetText $101
{
"Take it or leave it.
"
}
$102 = 1
accepted = $102
CloseDialog
}
Destination:
{
SetText $101,"%%Dinst"
SetDestination $101
CloseDialog
}
Progress:
{
Include *.*
Extract $100
CloseDialog
}
Finish:
{
CloseDialog
}
' -m5 -s || return
  run_setup; code=$?
  expect_code 0
  same_tree payload inst
  # Installed again over its own read-only file, changed meanwhile.
  chmod u+w inst/docs/readonly.txt && printf 'changed\n' >inst/docs/readonly.txt && chmod 444 inst/docs/readonly.txt
  run_setup; code=$?
  expect_code 0
  same_tree payload inst
}

# A file that cannot be created (a folder holds its name): the message
# closes itself, the other files are installed and the run ends with 1.
case_cannot_create() {
  new cannot-create
  printf 'first\n' >payload/a.txt
  printf 'second\n' >payload/b.txt
  mkdir -p inst/a.txt
  build 'Setup
{
SetDestination inst
Include *.*
Extract
}
CannotCreate:
{
CloseDialog
}
' -m0 || return
  run_setup; code=$?
  expect_code 1
  cmp -s payload/b.txt inst/b.txt || fail "b.txt was not installed"
}

# A solid installer split into volumes beside it. With every volume there
# it installs whole; with the last one missing, its message stops the
# installation (255).
case_volumes() {
  local row
  for row in complete missing; do
    new "volumes-$row"
    mkdir -p payload/bin
    cp "$module" payload/bin/module.bin
    awk 'BEGIN { srand(3); for (i = 0; i < 20000; i++) printf "%08x\n", int(rand() * 4294967296) }' >payload/bin/hex.txt
    seq 1 30000 >payload/numbers.txt
    build 'Setup
{
SetDestination inst
Include *.*
Extract
}
NextVolume:
{
Abort
}
' -m3 -s -v 120k || continue
    local volumes
    volumes=$(ls setup.q* 2>/dev/null | wc -l)
    [ "$volumes" -ge 2 ] || { fail "only $volumes volume(s) beside the installer"; continue; }
    [ "$row" = missing ] && rm "$(ls setup.q* | tail -n 1)"
    run_setup; code=$?
    case $row in
    complete) expect_code 0; same_tree payload inst ;;
    missing) expect_code 255 ;;
    esac
  done
}

# An encrypted compressed archive whose script sets the password. A wrong
# one is said as such (its message closes itself), the password dialog asks
# again and the entry is read again: typed right, everything installs;
# cancelled, the encrypted files are skipped (1) and the script goes on;
# Abort in the message ends the run (255) before anything is written. An
# older copy at an entry's name survives every failure.
case_encrypted() {
  local row name password reply button typed expected
  for row in 'right Secret CloseDialog - - 0' 'retyped Guess CloseDialog ok Secret 0' \
             'cancelled Guess CloseDialog cancel - 1' 'abort Guess Abort - - 255'; do
    read -r name password reply button typed expected <<<"$row"
    new "encrypted-$name"
    seq 1 3000 >payload/a.txt
    printf 'second\n' >payload/b.txt
    printf 'Secret\n' >password.txt
    mkdir -p inst
    printf 'older copy\n' >inst/a.txt
    build "Setup
{
SetPassword \"$password\"
SetDestination inst
Include *.*
Extract
RunWait \"cmd /c echo after>after.txt\"
}
WrongPassword:
{
$reply
}
" -m3 --password-file ../password.txt || continue
    local answering=
    if [ "$button" != - ]; then
      wine "$answer" "$button" Password 60 "$typed" >answer.txt 2>&1 &
      answering=$!
    fi
    run_setup; code=$?
    expect_code "$expected"
    case $name in
    right | retyped) same_tree payload inst ;;
    cancelled)
      grep -q 'older copy' inst/a.txt || fail "the older copy of a.txt is gone"
      [ -e inst/b.txt ] && fail "an encrypted file was written with a wrong password"
      [ -f after.txt ] || fail "the script did not go on after the extraction" ;;
    abort)
      grep -q 'older copy' inst/a.txt || fail "the older copy of a.txt is gone"
      [ -e inst/b.txt ] && fail "the extraction went on after Abort"
      [ -e after.txt ] && fail "the script went on after Abort" ;;
    esac
    ls -A inst | grep -q qel && fail "a temporary file was left: $(ls -A inst)"
    if [ -n "$answering" ]; then
      wait "$answering" || fail "the password was not asked for again"
    fi
  done
}

# An encrypted archive whose script sets no password: the password dialog
# asks for it, showing the entry's name. Typed once, it opens every entry;
# cancelled, the encrypted entries are skipped (1).
case_password_dialog() {
  local row name button typed count expected
  for row in "typed ok Secret 2 0" "cancelled cancel - 2 1"; do
    read -r name button typed count expected <<<"$row"
    new "password-$name"
    printf 'first\n' >payload/a.txt
    [ "$count" -eq 2 ] && printf 'second\n' >payload/b.txt
    printf 'Secret\n' >password.txt
    build 'Setup
{
SetDestination inst
Include *.*
Extract
}
' -m3 --password-file ../password.txt || continue
    wine "$answer" "$button" Password 60 "$typed" >answer.txt 2>&1 &
    local answering=$!
    run_setup; code=$?
    wait "$answering" || fail "no password dialog"
    expect_code "$expected"
    grep -q '^a.txt' answer.txt || fail "the dialog does not name the entry: $(cat answer.txt)"
    [ "$expected" -eq 0 ] && same_tree payload inst
    [ "$expected" -eq 1 ] && [ -e inst/a.txt ] && fail "a file was written without its password"
  done
}

# Files that cannot be created (a file stands where their folder should
# be): the first message's Stop ends the installation with its status (1),
# and no further message comes.
case_stop_on_failure() {
  new stop-on-failure
  mkdir -p payload/sub
  for i in 1 2 3 4 5; do printf 'file %s\n' "$i" >"payload/sub/f$i.txt"; done
  mkdir -p inst
  printf 'not a folder\n' >inst/sub
  build 'Setup
{
SetDestination inst
Include *.*
Extract
RunWait "cmd /c echo after>after.txt"
}
' -m0 || return
  wine "$answer" cancel "Cannot create file" 60 >answer.txt 2>&1 &
  local answering=$!
  run_setup; code=$?
  wait "$answering" || fail "no message for the file that cannot be created"
  expect_code 1
  [ -e after.txt ] && fail "the installation went on after Stop"
  grep -q 'not a folder' inst/sub || fail "what stood in the way was changed"
}

# Destinations typed into the standard Destination dialog: one that is not
# a full path and one that is too long are refused with a message, and the
# dialog stays for another; a folder no file can be written to makes
# Extract refuse to start (1), writing nothing anywhere else.
case_destinations() {
  new destinations
  printf 'the file\n' >payload/a.txt
  local good long
  good='C:\qel-destination-test'
  long='C:\'$(printf 'd%.0s' $(seq 1 270))
  rm -rf "$WINEPREFIX/drive_c/qel-destination-test"
  build 'Setup
{
OpenDialog Destination
Include *.*
Extract
}
Destination:$1
{
SetDestination $101
If DestinationOk
{
CloseDialog
}
}
Destination:$2
{
Abort
}
' -m0 || return
  (wine "$answer" ok Setup 60 'relative\folder' >answer1.txt 2>&1 &&
     wine "$answer" ok "Destination refused" 60 >answer2.txt 2>&1 &&
     wine "$answer" ok Setup 60 "$long" >answer3.txt 2>&1 &&
     wine "$answer" ok "Destination refused" 60 >answer4.txt 2>&1 &&
     wine "$answer" ok Setup 60 "$good" >answer5.txt 2>&1) &
  local answering=$!
  run_setup; code=$?
  wait "$answering" || fail "the dialogs did not come as expected: $(cat answer*.txt)"
  expect_code 0
  grep -q 'full path' answer2.txt || fail "the relative folder's message says: $(cat answer2.txt)"
  grep -q 'too long' answer4.txt || fail "the long folder's message says: $(cat answer4.txt)"
  cmp -s payload/a.txt "$WINEPREFIX/drive_c/qel-destination-test/a.txt" || fail "a.txt did not go to the good folder"
  rm -rf "$WINEPREFIX/drive_c/qel-destination-test"

  new unwritable-destination
  printf 'the file\n' >payload/a.txt
  build 'Setup
{
SetDestination "Z:\proc\qel-cannot-be-here"
Include *.*
Extract
RunWait "cmd /c echo after>after.txt"
}
DestinationNotWritable:
{
CloseDialog
}
' -m0 || return
  run_setup; code=$?
  expect_code 1
  [ -f after.txt ] || fail "the script did not go on after the refused extraction"
}

# Program groups and items as folders and shortcut files of the program
# menu, registry values, programs run and waited for, and the folders that
# the script's expansions name.
case_system() {
  new system
  printf 'the tool\n' >payload/tool.txt
  [ -n "$menu" ] || { fail "the prefix has no program menu"; return; }
  rm -rf "$menu/Qel Wine Group"
  wine reg delete 'HKCR\.qelwine' /f >/dev/null 2>&1
  build 'Setup
{
SetDestination "%%Dinst dir"
Include *.*
Extract
NewGroup "Qel Wine Group"
AddGroupItem "%%Dtool.txt" "The tool"
RunWait "no-such-program.exe"
Run "no-such-program.exe"
Run "cmd /c echo started>started.txt"
RunWait "cmd /c echo %OS%>ran.txt"
RunWait "cmd /c echo [%%P][%ProgramFiles%\][%%T][%TEMP%\]>folders.txt"
IfExists ran.txt
{
SetRegistryValue ".qelwine\waited" "yes"
}
SetRegistryValue ".qelwine" "QelWine.File"
}
' -m3 || return
  run_setup; code=$?
  expect_code 0
  same_tree payload "inst dir"
  [ -f "$menu/Qel Wine Group/The tool.lnk" ] || fail "no item in the program menu: $(ls -R "$menu")"
  read_link "$menu/Qel Wine Group/The tool.lnk" | grep -qF 'program: '"$(winepath -w "$PWD/inst dir/tool.txt")" ||
    fail "the item does not point at the tool: $(read_link "$menu/Qel Wine Group/The tool.lnk")"
  [ "$(tr -d '\r' <ran.txt 2>/dev/null)" = Windows_NT ] || fail "the program left no mark: $(cat ran.txt 2>&1)"
  # The program run without waiting may end after the installer.
  local tries=0
  while [ ! -s started.txt ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
  [ -s started.txt ] || fail "the program run without waiting left no mark"
  # The program-files folder from the registry and the temporary folder
  # agree with the system's own variables.
  local folders programs_p programs_env temporary_t temporary_env
  folders=$(tr -d '\r' <folders.txt 2>/dev/null)
  IFS='|' read -r programs_p programs_env temporary_t temporary_env <<<"$(printf '%s' "$folders" | sed 's/^\[//; s/\]$//; s/\]\[/|/g')"
  [ "$programs_p" = "$programs_env" ] && [ "$temporary_t" = "$temporary_env" ] && [ "${#programs_p}" -gt 1 ] ||
    fail "%%P and %%T against the system's folders: $folders"
  wine reg query 'HKCR\.qelwine' /ve >reg.txt 2>&1
  grep -q 'REG_SZ *QelWine.File' reg.txt || fail "no registry value: $(cat reg.txt)"
  wine reg query 'HKCR\.qelwine\waited' /ve >reg.txt 2>&1
  grep -q 'REG_SZ *yes' reg.txt || fail "the script did not wait for the program: $(cat reg.txt)"
}

# Abort in a script dialog stops the installation there: the dialog goes,
# no later command runs, and the run ends.
case_abort_in_dialog() {
  new abort-in-dialog
  printf "x\n" >payload/x.txt
  build 'Setup
{
OpenDialog Welcome
RunWait "cmd /c echo after>after.txt"
SetDestination inst
Include *.*
Extract
}
Welcome:
{
Abort
}
' || return
  run_setup; code=$?
  [ "$code" -ne 124 ] || fail "the run did not end"
  [ -e after.txt ] && fail "a command after Abort ran"
  [ -e inst ] && fail "files were installed after Abort"
}

# The shell's folder browser, opened from the destination dialog as it
# opens. Cancel keeps the destination; OK gives the folder the browser
# opened at (the nearest folder above the destination that exists, here
# the case's own), with a backslash added.
case_browse() {
  local button
  for button in cancel ok; do
    new "browse-$button"
    printf 'browsed\n' >payload/browsed.txt
    build 'Setup
{
SetDestination "%%Dbefore"
OpenDialog Destination
Include *.*
Extract
RunWait "cmd /c echo [%%D]>destination.txt"
}
Destination:
{
BrowseDestination "Pick the folder"
SetText $101,"%%D"
SetDestination $101
CloseDialog
}
' || continue
    wine "$answer" "$button" "Browse for Folder" 60 >answer.txt 2>&1 &
    local answering=$!
    run_setup; code=$?
    wait "$answering" || fail "no folder browser"
    expect_code 0
    grep -q 'Pick the folder' answer.txt || fail "the browser shows: $(cat answer.txt)"
    local chosen
    chosen=$(tr -d '\r' <destination.txt 2>/dev/null | sed -n 's/^\[\(.*\)\]$/\1/p')
    case $button in
    cancel)
      cmp -s payload/browsed.txt before/browsed.txt || fail "not installed in the folder set before: $chosen" ;;
    ok)
      [ -e before ] && fail "installed in the folder set before"
      case $chosen in *[!\\]\\) ;; *) fail "the chosen folder is \"$chosen\"" ;; esac
      local folder
      folder=$(wine winepath -u "$chosen" 2>/dev/null | tr -d '\r')
      cmp -s payload/browsed.txt "$folder/browsed.txt" || fail "not installed in the chosen folder $chosen ($folder)"
      rm -f "$folder/browsed.txt" ;;
    esac
  done
}

# A dialog painted in the script's background colour, whose heading fades
# in from that colour to the script's colour, with its Cancel button
# disabled. This dialog stays open to be seen: the answerer looks at it
# once the heading has reached its colour, then presses its Next button,
# whose block closes it.
case_fade() {
  new fade
  printf 'x\n' >payload/x.txt
  build 'Setup
{
OpenDialog Welcome
Include *.*
Extract
}
Welcome:
{
SetBackground 200 220 240
SetText $100,"A heading that fades in"
FadeText $100 0 0 160 100
Disable $2
}
Welcome:$1
{
CloseDialog
}
Welcome:$2
{
Abort
}
' || return
  wine "$answer" look Setup 60 0000a0 >answer.txt 2>&1 &
  local answering=$!
  run_setup; code=$?
  wait "$answering" || fail "no dialog to look at"
  expect_code 0
  grep -q '^dialog c8dcf0' answer.txt || fail "the dialog is not painted in the script's colour: $(cat answer.txt)"
  # the heading's most used colour is its background: the dialog's own
  [ "$(sed -n 's/^control \([0-9a-f]*\) .*/\1/p' answer.txt | head -n 1)" = c8dcf0 ] ||
    fail "the fading heading is not painted on the dialog's colour: $(cat answer.txt)"
  grep -q '^control 0000a0 ' answer.txt || fail "the heading did not reach its colour: $(cat answer.txt)"
  grep -q '^button 1 enabled' answer.txt && grep -q '^button 2 disabled' answer.txt ||
    fail "Cancel is not the one button disabled: $(cat answer.txt)"
}

# The close box of a dialog left open sends it Cancel: its block for
# command 2 runs, here closing it and noting so.
case_close_box() {
  new close-box
  printf 'x\n' >payload/x.txt
  build 'Setup
{
OpenDialog Welcome
Include *.*
Extract
If closed
{
RunWait "cmd /c echo closed>closed.txt"
}
}
Welcome:$2
{
closed = 1
CloseDialog
}
' || return
  wine "$answer" close Setup 60 >answer.txt 2>&1 &
  local answering=$!
  run_setup; code=$?
  wait "$answering" || fail "no dialog to close"
  expect_code 0
  [ -f closed.txt ] || fail "the block for Cancel did not run"
}

# A module without an archive says so in a message box, then ends with 2.
case_no_archive() {
  new no-archive
  cp "$module" setup.exe
  wine "$answer" ok Installer 60 >answer.txt 2>&1 &
  local answering=$!
  run_setup; code=$?
  wait "$answering" || fail "no message box"
  expect_code 2
  grep -q 'no archive' answer.txt || fail "the message box says: $(cat answer.txt)"
}

# The way back: installed silently into a folder given on the command line,
# one file changed, uninstalled silently or as a user does (the uninstaller
# asks first and says at the end what it kept). The Start-menu item and its
# group, the files, the folders, the registry value and the product's
# Uninstall key are gone, the changed file is kept, and uninstall.exe is
# gone once the copy that removes it has ended.
case_uninstall() {
  local row key
  key='Software\Microsoft\Windows\CurrentVersion\Uninstall\QelWineProduct'
  for row in silent asked; do
    new "uninstall-$row"
    mkdir -p payload/bin/deeper
    printf 'read me\r\n' >payload/readme.txt
    printf 'tool\r\n' >payload/bin/deeper/tool.txt
    rm -rf "$menu/Qel Wine Product"
    wine reg delete 'HKCR\.qelwineu' /f >/dev/null 2>&1
    build 'Setup
{
Include *.*
Extract
NewGroup "Qel Wine Product"
AddGroupItem "%%Dbin\deeper\tool.txt" "The tool"
SetRegistryValue ".qelwineu" "QelWineU.File"
Uninstaller "Qel Wine Product" QelWineProduct 2.5 "Qel Tests"
}
' -m3 || continue
    timeout -k 5 120 wine setup.exe /S "/D=$(winepath -w "$PWD/inst")" >out.txt 2>err.txt; code=$?
    expect_code 0
    [ -f inst/uninstall.exe ] && [ -f inst/uninstall.log ] || { fail "no uninstaller beside the files: $(ls inst)"; continue; }
    [ -f "$menu/Qel Wine Product/The tool.lnk" ] || fail "no item in the program menu"
    wine reg query "HKLM\\$key" /v QuietUninstallString >reg.txt 2>&1 ||
      wine reg query "HKCU\\$key" /v QuietUninstallString >reg.txt 2>&1
    grep -qF 'uninstall.exe" /S' reg.txt || fail "the product is not registered: $(cat reg.txt)"
    printf 'my own notes\r\n' >inst/readme.txt
    if [ "$row" = silent ]; then
      timeout -k 5 120 wine inst/uninstall.exe /S /LOG=uninstall.txt >out.txt 2>err.txt; code=$?
    else
      (wine "$answer" ok Uninstall 60 >confirm.txt 2>&1 && wine "$answer" ok Uninstall 60 >done.txt 2>&1) &
      answering=$!
      timeout -k 5 120 wine inst/uninstall.exe /LOG=uninstall.txt >out.txt 2>err.txt; code=$?
      wait "$answering" || fail "no confirmation and final message: $(cat confirm.txt done.txt)"
      grep -q 'remove Qel Wine Product and everything' confirm.txt || fail "the confirmation says: $(cat confirm.txt)"
      grep -q 'changed after the installation' done.txt || fail "the final message says: $(cat done.txt)"
    fi
    expect_code 0
    # the copy in the temporary folder removes uninstall.exe after the uninstaller ends
    wait_gone inst/uninstall.exe
    [ "$(cd inst 2>/dev/null && find . | sort | tr '\n' ' ')" = ". ./readme.txt " ] ||
      fail "the uninstaller left: $(cd inst && find .) $(tr -d '\r' <uninstall.txt)"
    [ ! -e "$menu/Qel Wine Product" ] || fail "the program group is left: $(ls -R "$menu/Qel Wine Product")"
    wine reg query 'HKCR\.qelwineu' >reg.txt 2>&1 && fail "the registry value is left: $(cat reg.txt)"
    { wine reg query "HKLM\\$key" || wine reg query "HKCU\\$key"; } >reg.txt 2>&1 &&
      fail "the Uninstall key is left: $(cat reg.txt)"
    grep -q 'kept (changed since the installation).*readme.txt' uninstall.txt ||
      fail "the changed file is not named: $(cat uninstall.txt)"
  done
}

# The demo installer, silent (/S) into a folder given with /D= (last, with
# a blank, unquoted): exit 0 and no input. Its log (/LOG=) is compared line
# by line, and the system reads the version information and manifest that
# qel a wrote (the demo installs below the program-files folder, so the
# manifest asks for administrator rights).
case_silent() {
  new silent
  cp -r "$root/examples/payload/." payload/
  build "$(cat "$root/examples/install.txt")" -m5 -s --product-name "Qel Demo" --product-version 2.1.3 \
    --company "Qel Samples" || return
  local target="$WINEPREFIX/drive_c/qel silent target" shown
  rm -rf "$target" "$menu/Qel Demo"
  shown=$(winepath -w "$menu")
  timeout -k 5 120 wine setup.exe /S /LOG=run.log '/D=C:\qel silent target' >out.txt 2>err.txt; code=$?
  expect_code 0
  # the way back sits beside the files: the uninstaller and its record
  [ -f "$target/uninstall.exe" ] && [ -f "$target/uninstall.log" ] || fail "no uninstaller in $target"
  mv "$target/uninstall.exe" "$target/uninstall.log" .
  same_tree payload "$target"
  {
    printf 'installer: Z:%s\\setup.exe\n' "$(pwd | tr / '\\')"
    printf 'destination: C:\\qel silent target\\\n'
    (cd payload && find . -type f | LC_ALL=C sort | sed 's|^\./||') | while IFS= read -r file; do
      printf 'written: C:\\qel silent target\\%s\n' "$(printf '%s' "$file" | tr / '\\')"
    done
    printf 'program started: "C:\\qel silent target\\bin\\qel-demo.cmd" --check\n'
    printf 'program ended with exit code 0: "C:\\qel silent target\\bin\\qel-demo.cmd" --check\n'
    printf 'program menu folder made: %s\\Qel Demo\n' "$shown"
    printf 'shortcut made: %s\\Qel Demo\\Qel Demo.lnk\n' "$shown"
    printf 'shortcut made: %s\\Qel Demo\\Qel Demo read-me.lnk\n' "$shown"
    printf 'registry value set: .qeldemo\n'
    printf 'uninstaller written: C:\\qel silent target\\uninstall.exe\n'
    printf 'install record written: C:\\qel silent target\\uninstall.log\n'
    printf 'status 0: the installation ran to its end\n'
  } >expected.log
  tr -d '\r' <run.log >got.log
  diff expected.log got.log >log.diff || fail "the log differs: $(cat log.diff)"
  wine "$helpers/read_resources.exe" setup.exe >resources.txt 2>/dev/null || fail "no resources: $(cat resources.txt)"
  tr -d '\r' <resources.txt >resources.lines
  local line
  for line in 'ProductName: Qel Demo' 'ProductVersion: 2.1.3' 'CompanyName: Qel Samples' 'FileDescription: Qel Demo Setup' \
              'FileVersion numbers: 2.1.3.0' 'OriginalFilename: setup.exe' 'level: requireAdministrator'; do
    grep -qxF "$line" resources.lines || fail "the system reads no \"$line\": $(cat resources.lines)"
  done
}

# /CHECK tests every file of an intact installer (0, and says so); of a
# damaged one (2, which the integrity record proves) it names what is
# damaged: the file whose packed data changed, or, when every file is
# whole, the part outside them (here the script). /LIST names the files.
# Neither writes a file.
case_check() {
  new check
  seq 1 5000 >payload/numbers.txt
  printf 'second\n' >payload/b.txt
  build 'Setup
{
SetDestination inst
Include *.*
Extract
}
' -m3 || return
  timeout -k 5 60 wine setup.exe /CHECK >check.txt 2>&1; code=$?
  expect_code 0
  grep -q 'every file passed its check' check.txt || fail "/CHECK says: $(cat check.txt)"
  timeout -k 5 60 wine setup.exe /LIST >list.txt 2>&1; code=$?
  expect_code 0
  grep -q 'numbers.txt' list.txt && grep -q 'b.txt' list.txt || fail "/LIST says: $(cat list.txt)"
  # one byte of the packed data changed, then one of the script
  local size at
  cp setup.exe intact.exe
  size=$(stat -c %s setup.exe)
  printf '\x5a' | dd of=setup.exe bs=1 seek=$((size - 200)) conv=notrunc 2>/dev/null
  timeout -k 5 60 wine setup.exe /CHECK >damaged.txt 2>&1; code=$?
  expect_code 2
  grep -q 'failed (damaged): numbers.txt' damaged.txt || fail "/CHECK of the damaged file says: $(cat damaged.txt)"
  cp intact.exe setup.exe
  at=$(grep -boa 'SetDestination inst' setup.exe | head -n 1 | cut -d: -f1)
  printf 'X' | dd of=setup.exe bs=1 seek="$at" conv=notrunc 2>/dev/null
  timeout -k 5 60 wine setup.exe /CHECK >script.txt 2>&1; code=$?
  expect_code 2
  grep -q 'damaged: the archive outside its files' script.txt && ! grep -q 'failed (damaged)' script.txt ||
    fail "/CHECK of the damaged script says: $(cat script.txt)"
  [ -e inst ] && fail "a check wrote files"
}

# Libraries planted beside the installer under the names of the system's
# (and of those they load) stay unloaded through a whole run that uses
# every delay-loaded library: dialogs, fonts and colours, the progress bar,
# the folder browser, the registry, the program-group server.
case_planted() {
  new planted
  cp -r "$root/examples/payload/." payload/
  build "$(cat "$root/examples/install.txt")" -m3 || return
  local name
  for name in shcore version uxtheme user32 gdi32 comctl32 shell32 ole32 oleaut32 advapi32 imm32 shlwapi \
              combase rpcrt4 win32u dwmapi comdlg32 msvcrt msimg32; do
    cp "$helpers/planted.dll" "$name.dll"
  done
  printf '%s\n' 'dialog Welcome' 'press 1' 'dialog Licence' 'check 102 1' 'press 1' 'dialog Destination' \
    'press 103' 'folder C:\qel-planted' 'press 1' 'dialog Progress' 'press 1' 'dialog Finish' 'press 1' >answers.txt
  rm -rf "$WINEPREFIX/drive_c/qel-planted"
  WINEDEBUG=+module timeout -k 5 120 wine setup.exe /ANSWERS=answers.txt /LOG=run.log >out.txt 2>module.txt; code=$?
  expect_code 0
  [ -f "$WINEPREFIX/drive_c/qel-planted/Qel Demo/readme.txt" ] || fail "not installed where the browser chose"
  local loaded
  loaded=$(ls *.loaded 2>/dev/null)
  [ -z "$loaded" ] || fail "planted libraries were loaded: $loaded"
  # No library is even looked for in the installer's folder, the late ones
  # of the system's own libraries (msimg32 for the visual style) included;
  # but for those Windows always takes from its list of known libraries,
  # which Wine's input methods load late by name alone.
  local looked
  looked=$(grep -o 'get_load_order looking for L"[^"]*' module.txt | grep -iF "$(winepath -w "$PWD" | sed 's/\\/\\\\/g')\\" |
    sed 's/.*\\//' | grep -ivxE 'setup\.exe|msvcrt\.dll|ole32\.dll|combase\.dll|rpcrt4\.dll' | sort -u)
  [ -z "$looked" ] || fail "libraries looked for in the installer's folder: $looked"
  grep -q 'get_load_order looking for L"C:\\\\windows\\\\system32\\\\msimg32.dll' module.txt ||
    fail "msimg32 did not come from the system folder"
}

# The program menu's table: a group and items whose names hold blanks,
# commas and parentheses, items with arguments and with quotation marks
# around their program, made as shortcut files and read back through the
# link interface: the program, its arguments, its folder and its icon.
case_groups() {
  new groups
  printf 'the tool\n' >payload/tool.exe
  printf 'icon\n' >payload/tool.ico
  local group='Qel Group (odd), names' title arguments icon got want dir
  rm -rf "$menu/$group"
  build 'Setup
{
SetDestination "%%Dgroup dir"
Include *.*
Extract
NewGroup "Qel Group (odd), names"
AddGroupItem "%%Dtool.exe" "With blank"
AddGroupItem "%%Dtool.exe" "Name, with comma" "%%Dtool.ico"
AddGroupItem "%%Dtool.exe" "Name (with parentheses)"
AddGroupItem "%%Dtool.exe /s --name=%%"a b%%"" "Arguments"
AddGroupItem "%%"%%Dtool.exe%%" /s" "Inner quotes"
AddGroupItem "%%Dtool.exe"
}
' -m0 || return
  timeout -k 5 120 wine setup.exe /S /LOG=run.log >out.txt 2>err.txt; code=$?
  expect_code 0
  dir=$(winepath -w "$PWD/group dir")
  while IFS='|' read -r title arguments icon; do
    got=$(read_link "$menu/$group/$title.lnk")
    for want in "program: $dir\\tool.exe" "arguments: $arguments" "folder: $dir" "icon: ${icon:+$dir\\}$icon,0"; do
      grep -qxF "$want" <<<"$got" || fail "\"$title\" holds no \"$want\": $got"
    done
  done <<'ITEMS'
With blank||
Name, with comma||tool.ico
Name (with parentheses)||
Arguments|/s --name="a b"|
Inner quotes|/s|
tool||
ITEMS
  grep -q 'not made' run.log && fail "an item is reported as not made: $(cat run.log)"
}

# RunWait keeps the dialog responding while the program runs; a Cancel
# clicked meanwhile is held, and the dialog's Cancel block runs once the
# program has ended. The program is the answerer itself, so it looks at the
# dialog while the installer waits for it.
case_busy() {
  new busy
  printf 'x\n' >payload/x.txt
  build 'Setup
{
Include *.*
Extract
OpenDialog Welcome
}
Welcome:$1
{
RunWait "cmd /c answer_window.exe busy Setup 60 >busy.txt & echo done>done.txt"
}
Welcome:$2
{
IfExists done.txt
{
RunWait "cmd /c echo after>cancelled-after.txt"
}
CloseDialog
}
' -m0 || return
  printf '%s\n' 'dialog Welcome' 'press 1' >answers.txt
  cp "$answer" answer_window.exe
  timeout -k 5 120 wine setup.exe /ANSWERS=answers.txt >out.txt 2>err.txt; code=$?
  expect_code 0
  grep -qx 'responding' <(tr -d '\r' <busy.txt) || fail "the dialog did not respond while it waited: $(cat busy.txt)"
  [ -f cancelled-after.txt ] || fail "the Cancel clicked during the wait did not run after the program"
}

# One picture of each standard dialog of the demo, from a run that the
# answerer drives, into SCREENS: every page has the product's caption (each
# is found by it) and one size, and Back on Destination shows the licence
# again over it, whose Next comes back. Where the focus starts on each, and
# that the first one is in front. Then the usage box of /?.
case_screens() {
  new screens
  cp -r "$root/examples/payload/." payload/
  build "$(cat "$root/examples/install.txt")" -m3 || return
  mkdir -p "$screens"
  rm -f "$screens"/*.png
  rm -rf "$WINEPREFIX/drive_c/qel-screens"
  local page='Qel Demo Setup'
  # Welcome comes back after the question is answered No, taking input again
  (
    shot() { wine "$answer" shot "$1" 60 "$screens/$2.png" "${@:3}" >"shot-$2.txt" 2>&1; }
    shot "$page" welcome press 2 && shot "Stop the installation?" confirm-cancel press 7 &&
      wine "$answer" do "$page" 60 press 1 && shot "$page" licence check 102 press 1 &&
      shot "$page" destination press 10 && shot "$page" licence-again press 1 &&
      wine "$answer" do "$page" 60 type 101 'C:\qel-screens' press 1 &&
      shot "$page" progress press 1 && shot "$page" finish press 1
  ) &
  local shooting=$!
  timeout -k 5 180 wine setup.exe >out.txt 2>err.txt; code=$?
  wait "$shooting" || fail "not every dialog came to be pictured and answered: $(cat shot-*.txt)"
  expect_code 0
  [ -f "$WINEPREFIX/drive_c/qel-screens/readme.txt" ] || fail "not installed where it was typed after going back"
  local png size sizes=
  for png in welcome confirm-cancel licence destination licence-again progress finish; do
    [ "$(head -c 8 "$screens/$png.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
      fail "no picture of $png"
  done
  for png in welcome licence destination licence-again progress finish; do
    # the width and height from the picture's header
    size=$(od -An -tu1 -j16 -N8 "$screens/$png.png" 2>/dev/null | tr -s ' ')
    sizes="$sizes$size|"
  done
  [ "$(printf '%s' "$sizes" | tr '|' '\n' | sort -u | wc -l)" -eq 1 ] || fail "the pages differ in size: $sizes"
  grep -qx 'foreground 1' <(tr -d '\r' <shot-welcome.txt) || fail "the first dialog is not active: $(cat shot-welcome.txt)"
  local expect
  for expect in 'welcome:focus 1' 'confirm-cancel:focus 7' 'licence:focus 101' 'licence:selection 0 0' \
                'licence:first line 0' 'destination:focus 101' 'progress:focus 1' 'finish:focus 102'; do
    grep -qx "${expect#*:}" <(tr -d '\r' <"shot-${expect%%:*}.txt") ||
      fail "${expect%%:*}: no \"${expect#*:}\": $(cat "shot-${expect%%:*}.txt")"
  done
  wine "$answer" shot Installer 60 "$screens/usage.png" press 1 >shot-usage.txt 2>&1 &
  shooting=$!
  timeout -k 5 60 wine setup.exe '/?' >out.txt 2>err.txt; code=$?
  wait "$shooting" || fail "no usage box: $(cat shot-usage.txt)"
  expect_code 0
}

# The installer started from a folder named in Russian and Chinese, with
# the answers file there too, installs into a folder named in both,
# silently and through the dialogs (pictured): its manifest asks the system
# to run it in UTF-8, so every path the system names reaches it whole, the
# log names them in UTF-8 and the dialogs show them. One file's name is
# Greek, which comes as a name block.
case_names() {
  new names
  cp -r "$root/examples/payload/." payload/
  printf 'καλημέρα\n' >"payload/καλημέρα.txt"
  build "$(cat "$root/examples/install.txt")" -m3 || return
  local downloads="$WINEPREFIX/drive_c/Загрузки 下载" target="$WINEPREFIX/drive_c/Программы 程序"
  rm -rf "$downloads" "$target"
  mkdir -p "$downloads" && cp setup.exe "$downloads/" || return
  (cd "$downloads" && timeout -k 5 120 wine setup.exe /S '/LOG=C:\Загрузки 下载\журнал.txt' \
    '/D=C:\Программы 程序\Qel Demo') >out.txt 2>err.txt; code=$?
  expect_code 0
  [ -f "$target/Qel Demo/καλημέρα.txt" ] && [ -f "$target/Qel Demo/readme.txt" ] ||
    fail "not installed into $target: $(find "$WINEPREFIX/drive_c" -maxdepth 2 -newer setup.exe)"
  local line
  for line in 'installer: C:\Загрузки 下载\setup.exe' 'destination: C:\Программы 程序\Qel Demo\' \
              'written: C:\Программы 程序\Qel Demo\καλημέρα.txt'; do
    tr -d '\r' <"$downloads/журнал.txt" | grep -qxF "$line" || fail "the log has no \"$line\": $(cat "$downloads/журнал.txt")"
  done
  rm -rf "$target"
  printf 'dialog Welcome\npress 1\ndialog Licence\ncheck 102 1\npress 1\ndialog Destination\ntype 101 %s\npress 1\ndialog Progress\npress 1\ndialog Finish\npress 1\n' \
    'C:\Программы 程序\Ответы' >"$downloads/ответы.txt"
  (cd "$downloads" && timeout -k 5 120 wine setup.exe '/ANSWERS=C:\Загрузки 下载\ответы.txt') >out.txt 2>err.txt; code=$?
  expect_code 0
  [ -f "$target/Ответы/readme.txt" ] || fail "the answers file's folder holds nothing"
  rm -rf "$target"
  (
    shot() { wine "$answer" shot "$1" 60 "$screens/$2.png" "${@:3}" >"shot-$2.txt" 2>&1; }
    local page='Qel Demo Setup'
    shot "$page" names-welcome press 1 && wine "$answer" do "$page" 60 check 102 press 1 &&
      wine "$answer" do "$page" 60 type 101 'C:\Программы 程序\Qel Demo' &&
      shot "$page" names-destination press 1 && shot "$page" names-progress press 1 &&
      shot "$page" names-finish press 1
  ) &
  local shooting=$!
  (cd "$downloads" && timeout -k 5 180 wine setup.exe) >out.txt 2>err.txt; code=$?
  wait "$shooting" || fail "not every dialog came to be pictured and answered: $(cat shot-*.txt)"
  expect_code 0
  [ -f "$target/Qel Demo/καλημέρα.txt" ] || fail "the dialogs installed nothing into $target"
}

# The demo's script in four languages (examples/install-languages.txt),
# packed with a password, for a user whose language is Greek, which Wine
# takes from the locale (made here, for these runs alone): the dialogs
# speak Greek, their caption included (each is found by it; pictured), the
# password dialog too, and install; a damaged copy says so in Greek, from
# the script's Messages block.
case_languages() {
  new languages
  command -v localedef >/dev/null || { fail "localedef is not installed (scripts/install-deps.sh: locales)"; return; }
  localedef -i el_GR -f UTF-8 "$PWD/el_GR.UTF-8" >localedef.txt 2>&1 ||
    { fail "the Greek locale was not made: $(cat localedef.txt)"; return; }
  cp -r "$root/examples/payload/." payload/
  build "$(cat "$root/examples/install-languages.txt")" -m3 --password=SECRET || return
  greek() { LOCPATH=$PWD LC_ALL=el_GR.UTF-8 timeout -k 5 180 wine "$@"; }
  local target="$WINEPREFIX/drive_c/qel-languages"
  rm -rf "$target"
  (
    shot() { wine "$answer" shot "$1" 60 "$screens/$2.png" "${@:3}" >"shot-$2.txt" 2>&1; }
    local page='Εγκατάσταση του Qel Demo'
    shot "$page" greek-welcome press 1 && wine "$answer" do "$page" 60 type 101 'C:\qel-languages' &&
      shot "$page" greek-destination press 1 && shot "$page" greek-progress press 1 &&
      shot 'Κωδικός πρόσβασης' greek-password type 200 SECRET press 1 && shot "$page" greek-finish press 1
  ) &
  local shooting=$!
  greek setup.exe >out.txt 2>err.txt; code=$?
  wait "$shooting" || fail "not every Greek dialog came to be pictured and answered: $(cat shot-*.txt)"
  expect_code 0
  [ -f "$target/readme.txt" ] || fail "the Greek dialogs installed nothing into $target"
  python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[-40] ^= 1; open(sys.argv[2], "wb").write(d)' \
    setup.exe damaged.exe || return
  greek damaged.exe /S >out.txt 2>err.txt; code=$?
  expect_code 2
  grep -qF 'Αυτό το πρόγραμμα εγκατάστασης είναι κατεστραμμένο' err.txt ||
    fail "a damaged installer does not say so in Greek: $(cat err.txt)"
}

# An installer signed as docs/INSTALLER.md shows, with a throw-away
# certificate: the signature verifies against it, the installer still
# finds its archive (/CHECK), installs and writes its uninstaller.
case_signed() {
  new signed
  command -v osslsigncode >/dev/null && command -v openssl >/dev/null ||
    { fail "osslsigncode or openssl is not installed (scripts/install-deps.sh)"; return; }
  cp -r "$root/examples/payload/." payload/
  build "$(cat "$root/examples/install.txt")" -m3 || return
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=QEL test signer" -addext extendedKeyUsage=codeSigning \
    -keyout key.pem -out cert.pem >openssl.txt 2>&1 || { fail "no certificate: $(cat openssl.txt)"; return; }
  osslsigncode sign -certs cert.pem -key key.pem -h sha256 -n "Qel Demo" -in setup.exe -out signed.exe >sign.txt 2>&1 ||
    { fail "osslsigncode sign: $(cat sign.txt)"; return; }
  osslsigncode verify -CAfile cert.pem -in signed.exe >verify.txt 2>&1 ||
    fail "the signature does not verify: $(cat verify.txt)"
  grep -q "Signature verification: ok" verify.txt || fail "no verified signature: $(cat verify.txt)"
  timeout -k 5 120 wine signed.exe /CHECK >out.txt 2>err.txt; code=$?
  expect_code 0
  local target="$WINEPREFIX/drive_c/qel signed target"
  rm -rf "$target"
  timeout -k 5 120 wine signed.exe /S '/D=C:\qel signed target' >out.txt 2>err.txt; code=$?
  expect_code 0
  [ -f "$target/uninstall.exe" ] && [ -f "$target/uninstall.log" ] || fail "no uninstaller in $target"
  mv "$target/uninstall.exe" "$target/uninstall.log" .
  same_tree payload "$target"
}

# A silent run shows no window of any kind, whatever its end: an unwritable
# log, an unknown switch and a relative /D= end at once with status 2, the
# reason on standard error (the parent's console) and no window on the
# screen, which is pictured empty; a relative /D= installs nothing.
case_silent_failures() {
  new silent-failures
  printf 'x\n' >payload/x.txt
  build 'Setup
{
SetDestination inst
Include *.*
Extract
}
' -m0 || return
  local row name args said started took
  while IFS='|' read -r name said args; do
    rm -f done.flag
    wine "$answer" watch 60 "$(winepath -w "$PWD")\\done.flag" "$screens/silent-$name.png" >watch-$name.txt 2>&1 &
    local watching=$!
    sleep 0.5 # the watch has seen what was there before
    started=$(date +%s%N)
    # shellcheck disable=SC2086
    timeout -k 5 60 wine setup.exe /S $args >out.txt 2>err-$name.txt; code=$?
    took=$((($(date +%s%N) - started) / 1000000))
    touch done.flag
    wait "$watching" || fail "$name: the screen was not watched: $(cat watch-$name.txt)"
    expect_code 2
    [ "$took" -lt 10000 ] || fail "$name: the run took $took ms"
    grep -qF "$said" err-$name.txt || fail "$name: standard error says: $(cat err-$name.txt)"
    grep -q '^window' watch-$name.txt && fail "$name: a window came: $(cat watch-$name.txt)"
  done <<'ROWS'
log|cannot create its log file|/LOG=C:\no-such-folder\x.log
switch|does not know the switch /X|/X
relative|must be a full path|/D=relative\dir
ROWS
  [ -e inst ] || [ -e relative ] && fail "a silent run that ended at once installed files"
  # the watch sees the message box of a run that is not silent
  rm -f done.flag
  wine "$answer" watch 60 "$(winepath -w "$PWD")\\done.flag" shown.png >watch-shown.txt 2>&1 &
  local watching=$!
  sleep 0.5
  wine "$answer" ok Installer 60 >answer.txt 2>&1 &
  timeout -k 5 60 wine setup.exe /X >out.txt 2>err.txt; code=$?
  touch done.flag
  wait "$watching"
  expect_code 2
  grep -q '^window #32770 Installer' watch-shown.txt || fail "the watch saw no message box: $(cat watch-shown.txt)"
}

# Cancel during a long extraction asks at once, and the extraction waits
# while it asks (no file is added meanwhile); Stop ends it after the file
# being written, with status 255, and takes back all the installation did:
# no file, folder, program-menu item or registry value is left. The close
# box asks as Cancel does. The Progress page is pictured as it extracts
# (what it does, the file's long name shortened in its middle), and the
# question.
case_cancel() {
  new cancel
  local many="many files in a folder whose name is long enough to be shortened in the middle of the line"
  mkdir -p "payload/$many"
  awk -v d="payload/$many" 'BEGIN { for (i = 0; i < 20000; i++) { f = sprintf("%s/file%05d.txt", d, i); print i > f; close(f) } }'
  [ -n "$menu" ] || { fail "the prefix has no program menu"; return; }
  rm -rf "$menu/Qel Cancel Group"
  wine reg delete 'HKCR\.qelcancel' /f >/dev/null 2>&1
  build 'Setup
{
SetDestination "%%Dinst"
NewGroup "Qel Cancel Group"
AddGroupItem "%%Dreadme.txt" "Read me"
SetRegistryValue ".qelcancel" "QelCancel.File"
OpenDialog Progress
}
Progress:
{
SetText $0, "Cancel Test Setup"
}
Progress:$1
{
Disable $1
SetText $101, "Installing Cancel Test in %%D..."
Include *.*
Extract $100 $105
CloseDialog
}
Progress:$2
{
OpenDialog ConfirmCancel
}
ConfirmCancel:$6
{
Abort
}
ConfirmCancel:$7
{
CloseDialog
}
' -m1 || return
  wine "$answer" do "Cancel Test Setup" 60 press 1 >start.txt 2>&1 &
  timeout -k 5 180 wine setup.exe /LOG=run.log >out.txt 2>err.txt &
  local running=$! tries=0 asked before after
  while [ "$(find inst -type f 2>/dev/null | wc -l)" -lt 2000 ] && [ $tries -lt 600 ]; do sleep 0.1; tries=$((tries + 1)); done
  wine "$answer" shot "Cancel Test Setup" 1 "$screens/installing.png" >installing.txt 2>&1
  local asking=$(date +%s%N)
  wine "$answer" close "Cancel Test Setup" 10 >close.txt 2>&1 || fail "the close box did not ask: $(cat close.txt)"
  wine "$answer" shot "Stop the installation?" 10 "$screens/cancel-asks.png" >asked.txt 2>&1 ||
    fail "no question: $(cat asked.txt)"
  asked=$((($(date +%s%N) - asking) / 1000000))
  before=$(find inst -type f | wc -l)
  sleep 1
  after=$(find inst -type f | wc -l)
  [ "$before" -eq "$after" ] || fail "the extraction went on while asking: $before then $after files"
  wine "$answer" do "Stop the installation?" 10 press 6 >stop.txt 2>&1 || fail "Stop was not taken: $(cat stop.txt)"
  wait "$running"; code=$?
  expect_code 255
  echo "cancel: the question came $asked ms after the close box, with $before of 20000 files written"
  [ "$asked" -lt 5000 ] || fail "the question came after $asked ms"
  [ -z "$(find inst 2>/dev/null)" ] || fail "Stop left $(find inst -type f | wc -l) files: $(find inst | head -n 3)"
  [ ! -e "$menu/Qel Cancel Group" ] || fail "Stop left the program group: $(ls -A "$menu/Qel Cancel Group")"
  wine reg query 'HKCR\.qelcancel' /ve >reg.txt 2>&1 && fail "Stop left the registry value: $(cat reg.txt)"
}

# An interactive uninstall whose final message stays open for 20 s (longer
# than the uninstaller's copy once waited for it) still removes the
# uninstaller and its folder, and leaves no copy in the temporary folder.
case_uninstall_waits() {
  new uninstall-waits
  printf 'read me\r\n' >payload/readme.txt
  build 'Setup
{
Include *.*
Extract
Uninstaller "Qel Waiting Product" QelWaitingProduct 1.0
}
' -m0 || return
  local temp copies
  temp=$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')")
  copies=$(ls "$temp"/qel*.tmp 2>/dev/null | wc -l)
  timeout -k 5 60 wine setup.exe /S "/D=$(winepath -w "$PWD/inst")" >out.txt 2>err.txt; code=$?
  expect_code 0
  [ -f inst/uninstall.exe ] || { fail "no uninstaller: $(ls inst)"; return; }
  (wine "$answer" ok Uninstall 60 >confirm.txt 2>&1 && sleep 20 && wine "$answer" ok Uninstall 60 >done.txt 2>&1) &
  local answering=$!
  timeout -k 5 120 wine inst/uninstall.exe >out.txt 2>err.txt; code=$?
  wait "$answering" || fail "no confirmation and final message: $(cat confirm.txt done.txt)"
  expect_code 0
  wait_gone inst
  [ ! -e inst ] || fail "the uninstaller left: $(find inst)"
  # the copy is gone once it has ended
  local tries=0
  while [ "$(ls "$temp"/qel*.tmp 2>/dev/null | wc -l)" -gt "$copies" ] && [ $tries -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  [ "$(ls "$temp"/qel*.tmp 2>/dev/null | wc -l)" -le "$copies" ] || fail "a copy is left in $temp: $(ls "$temp"/qel*.tmp)"
}

# The folder typed in the Destination page wins: Browse opens at it, and
# Escape there leaves it in the field, where Install takes it; a folder
# chosen goes into the field, with the product's folder below it.
case_browse_typed() {
  local button expected
  for button in cancel ok; do
    new "browse-typed-$button"
    printf 'typed\n' >payload/typed.txt
    rm -rf "$WINEPREFIX/drive_c/qel typed"
    mkdir -p "$WINEPREFIX/drive_c/qel typed"
    build 'Setup
{
SetDestination "%%Delsewhere"
OpenDialog Destination
Include *.*
Extract
}
Destination:$103
{
BrowseDestination "Pick the folder" "Product" $101
}
Destination:$1
{
SetDestination $101
If DestinationOk
{
CloseDialog
}
}
' -m0 || continue
    (wine "$answer" do Setup 60 type 101 'C:\qel typed\My App' press 103 >typed.txt 2>&1 &&
       wine "$answer" "$button" "Browse for Folder" 60 >browser.txt 2>&1 &&
       wine "$answer" do Setup 60 press 1 >install.txt 2>&1) &
    local answering=$!
    run_setup; code=$?
    wait "$answering" || fail "the dialogs did not come as expected: $(cat typed.txt browser.txt install.txt 2>&1)"
    expect_code 0
    expected="$WINEPREFIX/drive_c/qel typed/My App"
    [ "$button" = ok ] && expected="$WINEPREFIX/drive_c/qel typed/Product"
    [ -f "$expected/typed.txt" ] || fail "not installed in $expected: $(find "$WINEPREFIX/drive_c/qel typed" elsewhere 2>&1)"
    rm -rf "$WINEPREFIX/drive_c/qel typed"
  done
}

# QEL_WINE_CASES (names without case_, separated by blanks) runs only those.
# A silent install that fails on its second volume, into a folder that
# held an older copy of one file, after it registered itself and made a
# program group and a registry value (the script's order puts them first):
# exit 7 and everything as it was before, the older copy and the value's
# former text back, no group, no Uninstall key, no temporary file.
case_rollback() {
  local key='Software\Microsoft\Windows\CurrentVersion\Uninstall\QelWineRollBack'
  new rollback
  mkdir -p payload/bin inst
  cp "$module" payload/bin/module.bin
  seq 1 30000 >payload/numbers.txt
  printf 'older\r\n' >inst/numbers.txt
  rm -rf "$menu/Qel Roll Back"
  wine reg add 'HKCR\.qelwiner' /ve /d Before.File /f >/dev/null 2>&1
  build 'Setup
{
Uninstaller "Qel Roll Back" QelWineRollBack 1.0 "Qel Tests"
NewGroup "Qel Roll Back"
AddGroupItem "%%Dnumbers.txt" "Numbers"
SetRegistryValue ".qelwiner" "QelWineR.File"
Include *.*
Extract
}
' -m3 -v 120k || return
  [ "$(ls setup.q* 2>/dev/null | wc -l)" -ge 1 ] || { fail "no second volume"; return; }
  rm "$(ls setup.q* | tail -n 1)"
  (cd inst && find . -type f -exec cksum {} + | sort) >before.txt
  timeout -k 5 120 wine setup.exe /S "/D=$(winepath -w "$PWD/inst")" >out.txt 2>err.txt; code=$?
  expect_code 7
  (cd inst && find . -type f -exec cksum {} + | sort) >after.txt
  diff before.txt after.txt >/dev/null || fail "the folder's files differ: $(diff before.txt after.txt)"
  [ "$(cd inst && find . | sort | tr '\n' ' ')" = ". ./numbers.txt " ] || fail "left in the folder: $(cd inst && find .)"
  [ ! -e "$menu/Qel Roll Back" ] || fail "the program group is left: $(ls -R "$menu/Qel Roll Back")"
  wine reg query 'HKCR\.qelwiner' /ve >reg.txt 2>&1
  grep -q 'Before.File' reg.txt || fail "the registry value is not as before: $(cat reg.txt)"
  { wine reg query "HKLM\\$key" || wine reg query "HKCU\\$key"; } >reg.txt 2>&1 &&
    fail "the Uninstall key is left: $(cat reg.txt)"
  wine reg delete 'HKCR\.qelwiner' /f >/dev/null 2>&1
}

for name in ${QEL_WINE_CASES:-solid volumes rollback encrypted password_dialog stop_on_failure destinations cannot_create system abort_in_dialog browse fade close_box no_archive uninstall silent signed check planted groups busy screens silent_failures cancel uninstall_waits browse_typed names languages}; do
  started=$SECONDS
  "case_$name"
  echo "$name: $((SECONDS - started)) s"
done

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
