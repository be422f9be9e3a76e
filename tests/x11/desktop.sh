#!/usr/bin/env bash
# How the program meets the desktop, under a real X server and window
# manager: a file given on its command line (as a file manager's "Open With"
# gives it), a file dragged onto its window from another program, and how
# its windows name themselves to the task bar.
#
# Usage: desktop.sh <path to vendaro2> <path to dragsource> [row...]
# Exits 77 (skipped) when a tool is missing.
#
# Needs: the program's and the drag source's paths and the rows to run (all
#   when none) as arguments; VENDARO_WM, VENDARO_ROW_LIMIT and CI as
#   table.sh and driver.sh read them.
# Gives: table.sh `program`, `rows` and a function row_<name> for each row
#   (`drag_source` and `source_log`, the drop's fate, for the drag rows);
#   from run_table, a line for each row, the closing counts and status 0
#   only when no row failed.
set -euo pipefail

program=${1:?usage: $0 <path to vendaro2> <path to dragsource> [row...]}
drag_source=$(realpath "${2:?usage: $0 <path to vendaro2> <path to dragsource> [row...]}")
shift 2
# shellcheck source=table.sh
source "$(dirname "$0")/table.sh"

rows=(
    "file_on_the_command_line_opens|a file named on the command line opens as Open opens it; Ctrl+S writes it back"
    "missing_file_on_the_command_line|a missing file named on the command line shows Open's error box over the main window"
    "file_name_not_in_the_system_encoding|a file whose name is no UTF-8, named on the command line, is said to have a name the system's encoding cannot read, not to be missing"
    "save_under_a_file_size_limit|Ctrl+S under a file-size limit set from outside (prlimit) on a file with two names shows \"File too large\" (the backup of the earlier text is held to the limit), keeps the earlier text under both names and the program running"
    "huge_clipboard_refused|a line on the clipboard longer than the editor takes (put there by xclip) is refused at Ctrl+V with the editor's error; the text stays"
    "two_files_on_the_command_line|of two files named on the command line the first opens, and an error box says that one file is opened at a time"
    "dropped_file_opens|a file dragged from another program onto the main window opens as Open opens it"
    "dropped_file_on_the_editor_opens|a file dragged onto the editor opens too, instead of its name going into the text"
    "drop_while_the_wizard_is_open|a file dragged onto the main window while the wizard is open is refused; nothing changes"
    "task_bar_knows_the_program|the windows carry the class and desktop entry that name the program and its icon"
)

# A file with LF line ends, as another system writes it.
make_file() {
    mkdir -p "$(dirname "$1")"
    printf '[autorun]\nopen=setup.exe\nlabel=Disk\n' >"$1"
}

# Waits until the editor holds the text given: a click gives it the focus
# and the keyboard copies its text, again until the program has opened the
# file (a drop opens it only once the drag has ended).
editor_holds() {
    click_main 200 150
    keys ctrl+a ctrl+c
    clipboard_is "$1"
}
expect_editor_text() {
    wait_until "the editor to hold '$1'" editor_holds "$1"
}

# Drags the file given from the drag source onto a point of a window (client
# coordinates), with the mouse as a user drags, and waits for the source to
# say whether the drop was taken. With "accepted" as its fifth argument it
# lets go only once the target has accepted the drag.
source_log=""
drag_file() {
    local file=$1 target=$2 x=$3 y=$4 answer=${5:-} source_pid source
    source_log="$folder/dragsource.log"
    : >"$source_log"
    QT_QPA_PLATFORM=xcb "$drag_source" "$file" >"$source_log" 2>"$folder/dragsource.err" &
    source_pid=$!
    # A row that fails while dragging ends the source with the program.
    trap 'kill "$source_pid" 2>/dev/null || true; stop_program' EXIT
    wait_until "the drag source" find_drag_source
    source=$found
    active "$source"
    xdotool mousemove --window "$source" 60 40 mousedown 1
    # The drag starts at the press; it follows the pointer over the target.
    local step
    for step in 1 2 3 4; do
        xdotool mousemove --window "$target" $((x + 40 - 10 * step)) "$y"
        sleep 0.05
    done
    xdotool mousemove --window "$target" "$x" "$y"
    # A drop that is to be taken waits for the target to accept it: let go
    # before, the source drops nothing.
    if [ "$answer" = accepted ]; then
        accepted() { [ "$(tail -n 1 "$folder/dragsource.err")" = accepted ]; }
        wait_until "the program to accept the drag" accepted
    fi
    drag_answered() { [ -s "$source_log" ]; }
    xdotool mouseup 1
    wait_until "the drag source to learn the drop's fate" drag_answered
    kill "$source_pid" 2>/dev/null || true
    wait "$source_pid" 2>/dev/null || true
    trap stop_program EXIT
}
find_drag_source() {
    found=$(xdotool search --onlyvisible --name '^dragsource$' 2>/dev/null | head -n 1)
    [ -n "$found" ]
}

# Waits for the error box over the main window, checks its text (copied with
# Ctrl+C, as a user copies it), and closes it.
expect_error_box() {
    local box
    box=$(window "$error_box_title")
    active "$box"
    expect_owner "$box" "$main"
    keys ctrl+c
    wait_until "the error box to copy its text" clipboard_contains "$1"
    close_by_keys "$box" Return
    active "$main"
}

row_file_on_the_command_line_opens() {
    local file="$folder/in/AUTORUN.INF"
    make_file "$file"
    start_main "$file"
    expect_editor_text "$(printf '[autorun]\nopen=setup.exe\nlabel=Disk')"
    keys ctrl+s
    expect_file "$file" '[autorun]\r\nopen=setup.exe\r\nlabel=Disk\r\n'
    quit_program
}

row_file_name_not_in_the_system_encoding() {
    # "é" in Latin-1: one byte that is no UTF-8; the program reads U+FFFD.
    local file="$folder/in/autorun"$'\xe9'".inf"
    make_file "$file"
    start_program_window "$file"
    expect_error_box "Cannot open file \"$folder/in/autorun"$'\xef\xbf\xbd'".inf\". Its name cannot be read in the system's encoding."
    quit_program
}

row_save_under_a_file_size_limit() {
    local file="$folder/in/autorun.inf" second="$folder/in/second.inf"
    make_file "$file"
    ln "$file" "$second"
    start_main "$file"
    expect_editor_text "$(printf '[autorun]\nopen=setup.exe\nlabel=Disk')"
    # Written in place, the earlier text is first kept in a backup, which
    # stops at the 20th byte: nothing is written.
    prlimit --pid "$app_pid" --fsize=20:
    keys ctrl+s
    expect_error_box "Cannot create file \"$file\". File too large."
    expect_file "$file" '[autorun]\nopen=setup.exe\nlabel=Disk\n'
    expect_file "$second" '[autorun]\nopen=setup.exe\nlabel=Disk\n'
    prlimit --pid "$app_pid" --fsize=unlimited:
    quit_program
}

row_huge_clipboard_refused() {
    local file="$folder/in/autorun.inf"
    make_file "$file"
    start_main "$file"
    expect_editor_text "$(printf '[autorun]\nopen=setup.exe\nlabel=Disk')"
    # One line of 400,000 characters from another program.
    head -c 400000 /dev/zero | tr '\0' 'a' | xclip -selection clipboard
    click_main 200 150
    keys ctrl+End ctrl+v
    expect_error_box "Text exceeds memo capacity."
    expect_editor_text "$(printf '[autorun]\nopen=setup.exe\nlabel=Disk')"
    quit_program
}

row_two_files_on_the_command_line() {
    local first="$folder/in/first/autorun.inf" second="$folder/in/second/autorun.inf"
    make_file "$first"
    make_file "$second"
    start_program_window "$first" "$second"
    expect_error_box "Only one file is opened at a time; \"$second\" was not opened."
    expect_editor_text "$(printf '[autorun]\nopen=setup.exe\nlabel=Disk')"
    quit_program
}

row_missing_file_on_the_command_line() {
    local file="$folder/in/missing.inf"
    start_program_window "$file"
    expect_error_box "Cannot open file \"$file\". No such file or directory."
    # Nothing was opened: the start view's Create button is still there.
    click_main 264 54
    local wizard
    wizard=$(window '^Vytvori.* autorun$')
    active "$wizard"
    close_window "$wizard"
    active "$main"
    quit_program
}

# Drops the file at a point of the main window, waits until the editor
# holds its text (printf form, LF ends) and saves it back with Ctrl+S, which
# writes it under the dropped file's name with CR LF ends.
drop_opens_and_saves() {
    local file=$1 x=$2 y=$3 text=$4
    drag_file "$file" "$main" "$x" "$y" accepted
    [ "$(cat "$source_log")" = dropped ] || fail "the drop was $(cat "$source_log")"
    active_main_again
    expect_editor_text "$(printf "$text")"
    keys ctrl+s
    expect_file "$file" "${text//\\n/\\r\\n}\\r\\n"
    quit_program
}

row_dropped_file_opens() {
    local file="$folder/in/autorun.inf"
    make_file "$file"
    start_main
    drop_opens_and_saves "$file" 100 $((menu + 200)) '[autorun]\nopen=setup.exe\nlabel=Disk'
}

row_dropped_file_on_the_editor_opens() {
    local first="$folder/in/first/autorun.inf" second="$folder/in/second/autorun.inf"
    make_file "$first"
    mkdir -p "$(dirname "$second")"
    printf '[autorun]\nlabel=Second\n' >"$second"
    start_main "$first"
    drop_opens_and_saves "$second" 200 $((menu + 150)) '[autorun]\nlabel=Second'
}

row_drop_while_the_wizard_is_open() {
    local file="$folder/in/autorun.inf"
    make_file "$file"
    start_main
    click_main 264 54
    local wizard
    wizard=$(window '^Vytvori.* autorun$')
    active "$wizard"
    # The main window's left edge, clear of the wizard over its middle.
    drag_file "$file" "$main" 20 $((menu + 200))
    [ "$(cat "$source_log")" = refused ] || fail "the drop was $(cat "$source_log")"
    active "$wizard"
    close_window "$wizard"
    active "$main"
    # Still the start view: Open's button is where it was.
    click_main 264 102
    local dialog
    dialog=$(window '^Otvori.* autorun\.inf$')
    active "$dialog"
    close_by_keys "$dialog" Escape
    quit_program
}

row_task_bar_knows_the_program() {
    start_main
    local class
    class=$(xprop -id "$main" WM_CLASS | sed 's/.*= //')
    [ "$class" = '"vendaro2", "vendaro2"' ] || fail "the main window's class is $class"
    xprop -id "$main" _NET_WM_ICON | grep -q 'Icon (48 x 48)' ||
        fail "the main window shows no 48 x 48 icon"
    quit_program
}

clipboard_contains() {
    local text
    text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null) || return 1
    [ "${text#*"$1"}" != "$text" ]
}

# After a drop the window manager may leave the activation with the drag
# source's window a moment; the user clicks the main window's picture.
active_main_again() {
    is_active "$main" || click_main 20 370
    active "$main"
}

run_table "$@"
