#!/usr/bin/env bash
# A user's whole path through the program, under a real X server, with the
# keyboard and the mouse: create an autorun.inf with the wizard and save it;
# open the file after another program has changed it and save it back with
# Ctrl+S; edit it through the wizard and save it under a new name. The bytes
# of every file are checked.
#
# Usage: user_story.sh <path to vendaro2>
# Exits 77 (skipped) when Xvfb or xdotool is missing.
#
# Needs: the program's path as argument; CI as driver.sh reads it.
# Gives: driver.sh `limit` (the whole run's seconds) and `quitting`; sets
#   `main`, `menu` and `wizard` (the windows it drives); a line "PASS: ..."
#   and status 0 when every step held, else the failing step's message on
#   standard error and status 1.
set -euo pipefail

program=${1:?usage: $0 <path to vendaro2>}
# shellcheck source=driver.sh
source "$(dirname "$0")/driver.sh"
require_tools Xvfb xdotool

limit=110 # seconds for the whole run
trap stop_desktop EXIT

# Without a window manager nobody gives the focus back when a file dialog
# closes: the user clicks the main window, on the empty part of its menu bar.
click_main_window() {
    click "$main" 500 $((menu / 2))
    focused "$main"
}

# Types a full path into a file dialog's file-name field and accepts it.
choose_file() {
    local dialog
    dialog=$(window "$1")
    focused "$dialog"
    xdotool key ctrl+a
    xdotool type --delay 15 "$2"
    xdotool key Return
    wait_until "the file dialog to close" no_window "$1"
}

# ---- The X server and the program ------------------------------------------------

# No window manager: the script gives the focus itself where one would.
start_desktop ""
start_program "$program" "$work"

main=$(window '^Vendaro2$')
focused "$main"
eval "$(xdotool getwindowgeometry --shell "$main")"
menu=$((HEIGHT - 380)) # the client area under the menu bar is 538 x 380
[ "$WIDTH" = 538 ] || fail "main window is $WIDTH pixels wide, not 538"

# Points in the wizard (client coordinates). The pages' top left corner lies
# at about (27, 39), below the tab strip.
readonly kind_run_program="110 129" # RadioGroup1, "Spustiť program"
readonly custom_show_page="110 177" # RadioGroup2, "Zobraziť stránku"
readonly tab_step3="164 28" tab_step4="220 28"
readonly label_field="183 217"  # Edit4 on page 3
readonly finish_button="191 275" # Button4 on page 4

# ---- Create through the wizard, then save ---------------------------------------

click "$main" 264 $((menu + 54)) # "Vytvoriť autorun"
wizard=$(window '^Vytvori.* autorun$')
focused "$wizard"
# shellcheck disable=SC2086
click "$wizard" $kind_run_program
xdotool key Tab space # ">>"; page 2 with its field focused
xdotool type --delay 15 'setup.exe'
xdotool key Tab space
xdotool type --delay 15 'disk.ico'
xdotool key Tab
xdotool type --delay 15 'Install it'
xdotool key Tab
xdotool type --delay 15 'Disk 1'
xdotool key Tab space
xdotool key space Tab # tick the custom entry, go to its name
xdotool type --delay 15 'Web'
# shellcheck disable=SC2086
click "$wizard" $custom_show_page
xdotool key Tab
xdotool type --delay 15 'www.example.com'
xdotool key Tab space # ">>" on page 4: finish
wait_until "the wizard to close" no_window '^Vytvori.* autorun$'
focused "$main"

click "$main" 104 $((menu + 334)) # "Uložiť": the wizard has run, so a name is asked
choose_file '^Ulo.* autorun\.inf$' "$work/files/first.inf"
expect_file "$work/files/first.inf" \
    '[autorun]\r\nOpen=setup.exe\r\nIcon=disk.ico\r\nAction=Install it\r\nLabel=Disk 1\r\nShell\\Option1=Web\r\nShell\\Option1\\Command=cmd.exe /c "start www.example.com"\r\n'

# ---- Another program changes the file; open it and save it back -------------------

printf '[Autorun]\nopen=tool.exe\nicon=tool.ico\r\nlabel=Tools\rshell\\option1=Web\nshell\\option1\\command=cmd.exe /c "start www.example.com"\n[other]\nkey=value\n' \
    >"$work/files/first.inf"
click_main_window
xdotool key ctrl+o
choose_file '^Otvori.* autorun\.inf$' "$work/files/first.inf"
click_main_window
xdotool key ctrl+s # after Open, Save writes without asking
expect_file "$work/files/first.inf" \
    '[Autorun]\r\nopen=tool.exe\r\nicon=tool.ico\r\nlabel=Tools\r\nshell\\option1=Web\r\nshell\\option1\\command=cmd.exe /c "start www.example.com"\r\n[other]\r\nkey=value\r\n'
no_window '^Ulo.* autorun\.inf$' || fail "Save after Open asked for a file name"

# ---- Edit through the wizard, then save under a new name --------------------------

click "$main" 424 $((menu + 334)) # "Upraviť"
wizard=$(window '^Vytvori.* autorun$')
focused "$wizard"
# shellcheck disable=SC2086
click "$wizard" $tab_step3
# shellcheck disable=SC2086
click "$wizard" $label_field
xdotool key ctrl+a
xdotool type --delay 15 'Tools 2'
# shellcheck disable=SC2086
click "$wizard" $tab_step4
# shellcheck disable=SC2086
click "$wizard" $finish_button
wait_until "the wizard to close" no_window '^Vytvori.* autorun$'
focused "$main"
# The Edit command read the text from its temporary file in the private folder.
expect_file "$work/runtime/autorun.ini" \
    '[Autorun]\r\nopen=tool.exe\r\nicon=tool.ico\r\nlabel=Tools\r\nshell\\option1=Web\r\nshell\\option1\\command=cmd.exe /c "start www.example.com"\r\n[other]\r\nkey=value\r\n'

xdotool key ctrl+s # the wizard has run: a name is asked again
choose_file '^Ulo.* autorun\.inf$' "$work/files/edited.inf"
expect_file "$work/files/edited.inf" \
    '[autorun]\r\nOpen=tool.exe\r\nIcon=tool.ico\r\nAction=\r\nLabel=Tools 2\r\nShell\\Option1=Web\r\nShell\\Option1\\Command=cmd.exe /c "start www.example.com"\r\n'
same_bytes "$work/files/first.inf" "$work/first.inf.expected" ||
    fail "Save under a new name changed the opened file"

# ---- Quit through the menu ---------------------------------------------------------

click_main_window
quitting=yes
xdotool key alt+s
xdotool key k # "&Koniec"
program_ended() { ! program_running; }
wait_until "the program to end" program_ended
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "PASS: created, saved, opened, saved back, edited and saved again"
