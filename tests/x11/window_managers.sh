#!/usr/bin/env bash
# The program's windows under a real window manager, driven as a user drives
# them: keys and clicks from xdotool, the window manager's own minimise,
# restore and close. Each row of the table below starts the program afresh
# and checks what the user would see: which window is active, where typed
# text lands, what the browser was asked to open (a stand-in "xdg-open"
# writes it down), that minimised windows come back and that every window
# can still be closed.
#
# Usage: window_managers.sh <path to vendaro2> [row...]
# The window manager is openbox, or the one whose command line VENDARO_WM
# gives (for example "dbus-run-session -- xfwm4 --compositor=off"). Exits 77
# (skipped) when a tool is missing.
#
# Needs: the program's path and the rows to run (all when none) as
#   arguments; VENDARO_WM, VENDARO_ROW_LIMIT and CI as table.sh and driver.sh
#   read them.
# Gives: table.sh `program`, `rows`, `known_failures`, `before_row` and a
#   function row_<name> for each row; from run_table, a line for each row,
#   the closing counts and status 0 only when no row failed.
set -euo pipefail

program=${1:?usage: $0 <path to vendaro2> [row...]}
shift
# shellcheck source=table.sh
source "$(dirname "$0")/table.sh"

# ---- The table ---------------------------------------------------------------------
# name | what the row shows

rows=(
    "error_box_takes_no_access_keys|the menus' access keys and clicks on other windows do nothing while the error box is open"
    "open_dialog_takes_no_access_keys|the menus' access keys do nothing while the open dialog is open; a click on the main window gives the dialog the keyboard back"
    "save_dialog_takes_no_access_keys|the menus' access keys do nothing while the save dialog is open"
    "minimise_wizard_by_its_own_button|minimising the wizard minimises the program; restored, the wizard is in front and active"
    "minimise_blocked_main_window|minimising the main window behind the wizard minimises the program, help window included; all comes back"
    "minimise_about_box|minimising the about box minimises the program; restored, the about box is active"
    "click_on_blocked_main_window|a click on the main window behind the wizard gives the keyboard back to the wizard"
    "click_on_blocked_help_window|a click on a help window opened before the wizard gives the keyboard back to the wizard"
    "question_mark_with_help_open|the question mark brings an open help window to the front at page 2; the keyboard stays in the wizard"
    "completion_list_closes_with_open_dialog|after a path typed fast and Enter, nothing of the open dialog stays: the next click works"
    "completion_list_closes_with_save_dialog|after a path typed fast and Enter, nothing of the save dialog stays: the next click works"
    "open_from_start_view_leaves_no_focus|after Open from the start view a typed key goes nowhere; Tab, Tab, Tab, Space presses Edit"
    "wizard_opens_again_at_the_tab_strip|a second run of the wizard starts with the tab strip focused, as the first"
    "blocked_windows_keep_their_look|windows blocked by the wizard are drawn as before"
    "double_click_on_a_link_opens_once|a double-click on a link label opens its address once"
    "windows_centred_by_their_frames|each window's frame is centred over the main window's frame, the main window's on the screen"
    "tool_buttons_show_no_tooltips|the tool bar's buttons show no tooltip, also after their actions changed"
    "file_dialog_keeps_its_size|the open dialog keeps its size, and the size the user gave it"
    "cancelled_open_forgets_typed_text|a cancelled open dialog offers its earlier file name again"
    "dialogs_from_help_return_to_help|file dialogs and the error box started from the help window belong to it and give it the keyboard back"
    "help_opened_beside_wizard_is_usable|a help window first shown while the wizard is open can be used, and closed"
    "help_opened_again_beside_wizard_is_usable|a help window opened from the question mark, closed and opened again from it takes a click and a key"
    "about_box_from_help_returns_to_help|the about box belongs to the help window that opened it and returns to it"
    "about_box_over_help_beside_wizard|the about box opened from a help window beside the wizard blocks both, then returns to the help window"
    "access_keys_from_help_window|with nothing modal open, the menus' access keys work from the help window"
    "blocked_main_window_cannot_be_closed|the main window's close box does nothing while the wizard is open; afterwards it ends the program"
    "windows_closed_while_minimised_come_back|the wizard, the about box, the help window and the file dialogs, closed from the task bar while the program is minimised, open again in front and active"
    "shaded_wizard_is_not_minimised|rolling the wizard up and down again leaves the program on the screen, the wizard usable"
    "closed_by_the_close_key_returns_to_help|the wizard, the about box and the open dialog opened from the help window and closed with Alt+F4 give the help window the keyboard back"
    "close_key_with_completion_list|Alt+F4 closes a file dialog whose file name's completion list is open"
    "help_from_question_mark_centred|the help window first opened from the wizard's question mark is centred over the main window's frame"
    "whole_job_by_keyboard|by keys alone: a file made with the wizard, saved, opened again, changed through Edit and saved again, help and the about box, the end; the saved bytes exact"
    "gnome_chooser_lists_every_case|with GNOME's file chooser, AUTORUN.INF is listed and opens"
)

# Rows that do not hold yet under a window manager, and why. Such a row still
# runs: its failure is reported as known, and a pass fails the table, so that
# the entry goes once the row holds; a row that fails only at times is
# reported either way.
declare -A known_failures=()
# Under mutter, Right Right pressed in the help window opened again at times
# leaves the screen showing its page as it was, though the window has the
# keyboard focus (3 of 28 runs under load; later 5 of 70 beside a whole
# test run, none of 30 on a quiet machine). The program has done its
# part then: it received both keys in the tab bar, went to page 2, and the
# help window's own pixels (import -window) show page 2, while mutter's
# picture of the screen still shows page 0 a minute later. The row keeps
# checking the screen, which is what the user sees.
known_failures["Mutter:help_opened_again_beside_wizard_is_usable"]="sometimes: the keys at times do not move the help window's page"
# Under mutter, beside the other lanes of the test command, the help window
# open before the wizard at times stays minimised when the program comes
# back, marked as demanding attention (once in a whole run; it passed 4 of 4
# alone). Each minimise then came back at once and was asked again, and the
# activations of the program's restore met mutter's own; since the program
# stays minimised at the first request, the row has passed in every run,
# and the entry stays until whole runs confirm it.
known_failures["Mutter:minimise_wizard_by_its_own_button"]="sometimes: the help window at times stays minimised, demanding attention"

# Every row starts with the program just started; the GNOME row with GTK's
# file chooser, as on a GNOME desktop with Qt's GTK platform theme.
before_row() {
    case $name in
    gnome_*)
        program_env=(QT_QPA_PLATFORMTHEME=gtk3 XDG_CURRENT_DESKTOP=GNOME)
        # A caret that does not blink, so that a still picture means a
        # chooser at rest.
        mkdir -p -m 700 "$folder/config/gtk-3.0"
        printf '[Settings]\ngtk-cursor-blink=false\n' >"$folder/config/gtk-3.0/settings.ini"
        ;;
    help_opened_again_*)
        # Qt's record of the clicks and keys it received, shown when the row
        # fails: whether the question mark's second click reached the wizard.
        program_env=(QT_LOGGING_RULES="qt.qpa.input.events=true")
        ;;
    *) program_env=() ;;
    esac
    start_main
}

# ---- The rows ------------------------------------------------------------------------

row_error_box_takes_no_access_keys() {
    open_help
    # Clear of the error box, which xfwm4 gives a roll-up button that a
    # click meant for the help window would otherwise press.
    move_help_to_corner
    click_main $main_background
    active "$main"
    open_file "$folder/files/missing/autorun.inf"
    local box
    box=$(window "$error_box_title")
    active "$box"
    expect_owner "$box" "$main"
    # About, Open, New and Exit through the menus; Ctrl+C copies the box.
    keys alt+p o alt+s o alt+s n alt+s k ctrl+c
    wait_until "the error box to copy itself" clipboard_ends_with "$(printf 'OK   \n---------------------------')"
    only_windows "$main" "$help" "$box"
    click_create
    active "$box"
    expect_clear_of "$help" $help_maker_site "$box"
    click "$help" $help_maker_site
    active "$box"
    keys ctrl+c
    wait_until "the error box to copy itself" clipboard_ends_with "$(printf 'OK   \n---------------------------')"
    only_windows "$main" "$help" "$box"
    [ ! -e "$folder/opened.log" ] || fail "a link of the blocked help window opened $(cat "$folder/opened.log")"
    close_by_keys "$box" Return
    active "$main"
    close_window "$help"
    quit_program
}

row_open_dialog_takes_no_access_keys() {
    local dialog
    dialog=$(opened_by_keys "$open_dialog_title" ctrl+o)
    expect_owner "$dialog" "$main"
    # New, Open and About through the menus; then text typed lands in the
    # dialog's file name.
    keys alt+s n alt+s o alt+p o
    type_text "typed"
    keys ctrl+a ctrl+c
    wait_until "the text to be typed into the dialog" clipboard_ends_with typed
    only_windows "$main" "$dialog"
    click_main $main_background
    active "$dialog"
    close_by_keys "$dialog" Escape
    active "$main"
    quit_program
}

row_save_dialog_takes_no_access_keys() {
    local dialog # nothing saved yet: Ctrl+S asks for a name
    dialog=$(opened_by_keys "$save_dialog_title" ctrl+s)
    expect_owner "$dialog" "$main"
    keys alt+p o # About through the menu
    type_text "typed"
    keys ctrl+a ctrl+c
    wait_until "the text to be typed into the dialog" clipboard_ends_with typed
    only_windows "$main" "$dialog"
    close_by_keys "$dialog" Escape
    active "$main"
    quit_program
}

# False where the window manager may refuse to minimise the window: xfwm4,
# mutter and IceWM offer no minimise for a modal window (their policy: a
# modal window goes with its owner). (Metacity offers none either, but
# minimises it when asked.)
can_minimise() {
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MINIMIZE
}

# Asks the window manager to minimise window $1 until windows $2... are
# minimised: xfwm4 at times lets the first request of a freshly opened
# program pass without acting on it, and a loaded machine may leave a
# request unanswered for a while, so it asks again every 2 s. A program that
# comes back by itself at once after each request fails after the third:
# under mutter that took ten requests and more while the program took the
# modal window's change of state for a restore.
minimised_through() {
    local through=$1
    shift
    all_iconic "$@" && return 0
    if [ "$SECONDS" -ge "$next_request" ]; then
        [ "$minimise_requests" -lt 3 ] ||
            fail "the program was asked three times to minimise through $(xdotool getwindowname "$through"), and came back each time"
        xdotool windowminimize "$through"
        minimise_requests=$((minimise_requests + 1))
        next_request=$((SECONDS + 2))
    fi
    return 1
}

# Minimises the program through window $1, restores it from the main
# window's task-bar button and checks that the windows given come back with
# window $2 active. Where the window manager does not offer to minimise
# window $1, the request changes nothing: the program stays as it was, with
# window $2 active, and is minimised through the main window instead.
minimise_and_restore() {
    local through=$1 modal=$2
    shift 2
    if ! can_minimise "$through"; then
        # xfwm4 mostly refuses the request, but not always: what it did is
        # known only after a while, the one wait here that ends on time.
        xdotool windowminimize "$through"
        local end=$((SECONDS + 3))
        until all_iconic "$main" "$modal" "$@" || [ "$SECONDS" -ge "$end" ]; do
            sleep 0.1
        done
        if ! all_iconic "$main" "$modal" "$@"; then
            echo "  $(xdotool getwindowname "$through"): not minimised by $wm_name; minimised through the main window" >&2
            all_shown "$main" "$modal" "$@" || fail "the refused minimise hid a window"
            active "$modal"
            through=$main
        fi
    fi
    next_request=0 minimise_requests=0
    wait_until "every window to be minimised" minimised_through "$through" "$main" "$modal" "$@"
    wmctrl -i -a "$main"
    wait_until "every window to come back" all_shown "$main" "$modal" "$@"
    active "$modal"
    stacked_above "$modal" "$main" || fail "the modal window came back behind the main window"
}

row_minimise_wizard_by_its_own_button() {
    open_help
    move_help_aside
    click_main $main_background
    active "$main"
    open_wizard
    expect_owner "$wizard" "$main"
    minimise_and_restore "$wizard" "$wizard" "$help"
    wizard_takes_keys "restored"
    close_window "$wizard"
    active "$main"
    close_window "$help"
    quit_program
}

row_minimise_blocked_main_window() {
    open_help
    move_help_aside
    click_main $main_background
    active "$main"
    open_wizard
    minimise_and_restore "$main" "$wizard" "$help"
    wizard_takes_keys "restored"
    # Twice: a restored program can be minimised and restored again.
    minimise_and_restore "$main" "$wizard" "$help"
    keys ctrl+a ctrl+c
    wait_until "the wizard to keep its text" clipboard_is "restored"
    close_window "$wizard"
    active "$main"
    close_window "$help"
    quit_program
}

row_minimise_about_box() {
    keys alt+p o
    local about
    about=$(window "$about_box_title")
    active "$about"
    minimise_and_restore "$about" "$about"
    close_by_keys "$about" Return
    active "$main"
    quit_program
}

row_click_on_blocked_main_window() {
    open_wizard
    click_main $main_background
    active "$wizard"
    stacked_above "$wizard" "$main" || fail "the wizard went behind the main window"
    keys Escape # does not close the wizard
    wizard_takes_keys "after a click"
    close_window "$wizard"
    active "$main"
    quit_program
}

row_click_on_blocked_help_window() {
    open_help
    move_help_aside
    click_main $main_background
    active "$main"
    open_wizard
    click "$help" 250 200
    active "$wizard"
    wizard_takes_keys "after a click"
    close_window "$wizard"
    active "$main"
    close_window "$help"
    quit_program
}

# The wizard's question mark opens the help window, which becomes active
# (sets `help`).
help_from_question_mark() {
    click "$wizard" $wizard_question_mark
    help=$(window "$help_title")
    active "$help"
}

# Closes the help window opened beside the wizard, which then takes keys,
# then the wizard, and ends the program.
close_help_then_wizard() {
    close_window "$help"
    active "$wizard"
    wizard_takes_keys "after help"
    close_window "$wizard"
    active "$main"
    quit_program
}

# The share of red in the upper part of the help window's page, where only
# page 2's picture has red frames and captions.
help_page_red() {
    local x y w h
    read -r x y w h < <(client "$help")
    red_per_thousand $((x + 20)) $((y + 40)) 450 60
}

row_question_mark_with_help_open() {
    open_help
    move_help_aside
    [ "$(help_page_red)" = 0 ] || fail "the help window shows red on its first page"
    click_main $main_background
    active "$main"
    open_wizard
    stacked_above "$wizard" "$help" || fail "the wizard opened behind the help window"
    click "$wizard" $wizard_question_mark
    page_two() { [ "$(help_page_red)" -gt 5 ]; }
    wait_until "the help window to show page 2" page_two
    # xfwm4 keeps a modal window above every window of its program (its
    # policy for modal windows): there the help window stays behind it.
    if [ "$wm_name" != Xfwm4 ]; then
        help_in_front() { stacked_above "$help" "$wizard"; }
        wait_until "the help window to come to the front" help_in_front
    fi
    active "$wizard"
    wizard_takes_keys "beside help"
    close_window "$wizard"
    active "$main"
    close_window "$help"
    quit_program
}

# The next click on the main window must reach it: a list left open by
# the dialog would take it.
next_click_opens_wizard() {
    "$1"
    wizard=$(window "$wizard_title")
    active "$wizard"
    close_window "$wizard"
    active "$main"
}

row_completion_list_closes_with_open_dialog() {
    mkdir -p "$folder/files/deep"
    printf '[autorun]\r\nopen=deep.exe\r\n' >"$folder/files/deep/autorun.inf"
    open_file "$folder/files/deep/autorun.inf"
    active "$main"
    only_windows "$main"
    next_click_opens_wizard click_edit
    only_windows "$main"
    click_editor
    expect_copied "$(printf '[autorun]\nopen=deep.exe')"
    quit_program
}

row_completion_list_closes_with_save_dialog() {
    mkdir -p "$folder/files/deep"
    printf 'old\r\n' >"$folder/files/deep/autorun.inf"
    choose_file "$(opened_by_keys "$save_dialog_title" ctrl+s)" "$folder/files/deep/autorun.inf"
    expect_file "$folder/files/deep/autorun.inf" ''
    active "$main"
    only_windows "$main"
    next_click_opens_wizard click_create
    quit_program
}

row_open_from_start_view_leaves_no_focus() {
    printf '[autorun]\r\nopen=a.exe\r\n' >"$folder/files/doc.inf"
    # From "Vytvoriť autorun" to "Otvoriť", pressed.
    choose_file "$(opened_by_keys "$open_dialog_title" Tab space)" "$folder/files/doc.inf"
    active "$main"
    type_text "x"
    keys Tab # to the editor
    expect_copied "$(printf '[autorun]\nopen=a.exe')"
    keys Tab Tab space # "Uložiť", "Upraviť", pressed
    wizard=$(window "$wizard_title")
    active "$wizard"
    close_window "$wizard"
    active "$main"
    quit_program
}

row_wizard_opens_again_at_the_tab_strip() {
    open_wizard
    wizard_takes_keys "first run"
    click "$wizard" $wizard_tab4
    click "$wizard" $wizard_check_box # the focus is on page 4 now
    close_window "$wizard"
    active "$main"
    open_wizard
    wizard_takes_keys "second run"
    close_window "$wizard"
    active "$main"
    quit_program
}

row_blocked_windows_keep_their_look() {
    open_help
    keys ctrl+Tab ctrl+Tab # page 2, with its picture
    move_to "$main" 0 0
    move_to "$help" 600 0
    local m h w
    read -r -a m < <(client "$main")
    read -r -a h < <(client "$help")
    xdotool mousemove 1270 1010
    active "$help"
    screenshot "$folder/main-unblocked.png" "${m[@]}"
    click_main $main_background
    active "$main"
    xdotool mousemove 1270 1010
    screenshot "$folder/help-unblocked.png" "${h[@]}"
    open_wizard
    xdotool mousemove 1270 1010
    settled "$wizard"
    screenshot "$folder/main-blocked.png" "${m[@]}"
    screenshot "$folder/help-blocked.png" "${h[@]}"
    # The wizard covers the middle of the main window, and its shadow a band
    # around it where the window manager draws one (metacity, 22 px; KWin's
    # Breeze a wider one, deeper below the window): that part is left out.
    read -r -a w < <(frame "$wizard")
    local shadow=32
    [ "$wm_name" != KWin ] || shadow=64
    local cover="rectangle $((w[0] - m[0] - shadow)),$((w[1] - m[1] - shadow)) $((w[0] - m[0] + w[2] + shadow)),$((w[1] - m[1] + w[3] + shadow))"
    for shot in main-unblocked main-blocked; do
        convert "$folder/$shot.png" -fill black -draw "$cover" "$folder/$shot.png"
    done
    local changed
    changed=$(differing_pixels "$folder/main-unblocked.png" "$folder/main-blocked.png")
    [ "$changed" = 0 ] || fail "the main window changed $changed pixels when the wizard blocked it"
    changed=$(differing_pixels "$folder/help-unblocked.png" "$folder/help-blocked.png")
    [ "$changed" = 0 ] || fail "the help window changed $changed pixels when the wizard blocked it"
    close_window "$wizard"
    active "$main"
    close_window "$help"
    quit_program
}

lines_opened() {
    [ -e "$folder/opened.log" ] && wc -l <"$folder/opened.log" || echo 0
}

row_double_click_on_a_link_opens_once() {
    open_help
    xdotool mousemove --window "$help" $help_maker_site click --repeat 2 --delay 80 1
    opened() { [ "$(lines_opened)" -ge "$1" ]; }
    wait_until "the maker's site to open" opened 1
    click "$help" $help_program_page
    wait_until "the program page to open" opened 2
    # The about box's link too.
    click "$help" $help_title_label
    local about
    about=$(window "$about_box_title")
    active "$about"
    xdotool mousemove --window "$about" $about_program_page click --repeat 2 --delay 80 1
    wait_until "the about box's link to open" opened 3
    close_by_keys "$about" Return
    active "$help"
    click "$help" $help_maker_site
    wait_until "the maker's site to open again" opened 4
    # The maker's site, the program page twice, the maker's site again.
    local lines
    mapfile -t lines <"$folder/opened.log"
    [ "${#lines[@]}" = 4 ] && [ "${lines[0]}" = "${lines[3]}" ] &&
        [ "${lines[1]}" = "${lines[2]}" ] && [ "${lines[1]%/programs}" != "${lines[1]}" ] &&
        [ "${lines[0]%tatra.example}" != "${lines[0]}" ] ||
        fail "the links opened: ${lines[*]}"
    close_window "$help"
    quit_program
}

# Checks that window $1's frame is centred over the area "x y w h" given,
# give or take a pixel for odd differences.
expect_centred() {
    local f
    read -r -a f < <(frame "$1")
    local dx=$((2 * f[0] + f[2] - 2 * $2 - $4)) dy=$((2 * f[1] + f[3] - 2 * $3 - $5))
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] ||
        fail "the frame of '$(xdotool getwindowname "$1")' (${f[*]}) is not centred over $2 $3 $4 $5"
}

row_windows_centred_by_their_frames() {
    local screen main_frame
    read -r -a screen < <(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
    settled "$main"
    expect_centred "$main" 0 0 "${screen[@]}"
    read -r -a main_frame < <(frame "$main")
    open_wizard
    settled "$wizard"
    expect_centred "$wizard" "${main_frame[@]}"
    close_window "$wizard"
    active "$main"
    keys alt+p o
    local about
    about=$(window "$about_box_title")
    active "$about"
    settled "$about"
    expect_centred "$about" "${main_frame[@]}"
    close_by_keys "$about" Return
    active "$main"
    open_help
    settled "$help"
    expect_centred "$help" "${main_frame[@]}"
    close_window "$help"
    quit_program
}

row_tool_buttons_show_no_tooltips() {
    printf '[autorun]\r\n' >"$folder/files/doc.inf"
    open_file "$folder/files/doc.inf"
    active "$main"
    click_editor # the mouse over the editor shows the tool bar
    type_text "abc" # undo comes to life
    keys ctrl+a     # cut, copy and delete too
    xdotool mousemove --window "$main" 34 $((menu + 13)) # the copy button
    no_other_window_for 2 "$main"
    xdotool mousemove --window "$main" 80 $((menu + 13)) # the undo button
    no_other_window_for 2 "$main"
    quit_program
}

row_file_dialog_keeps_its_size() {
    local dialog first again width height
    dialog=$(opened_by_keys "$open_dialog_title" ctrl+o)
    first=$(client "$dialog" | cut -d' ' -f3-4)
    close_by_keys "$dialog" Escape
    dialog=$(opened_by_keys "$open_dialog_title" ctrl+o)
    again=$(client "$dialog" | cut -d' ' -f3-4)
    [ "$again" = "$first" ] || fail "the open dialog came back as $again, not $first"
    read -r width height <<<"$first"
    local wanted="$((width + 120)) $((height + 80))"
    xdotool windowsize "$dialog" $((width + 120)) $((height + 80))
    resized() { [ "$(client "$dialog" | cut -d' ' -f3-4)" = "$wanted" ]; }
    wait_until "the open dialog to take its new size" resized
    close_by_keys "$dialog" Escape
    dialog=$(opened_by_keys "$open_dialog_title" ctrl+o)
    again=$(client "$dialog" | cut -d' ' -f3-4)
    [ "$again" = "$wanted" ] || fail "the open dialog came back as $again, not as the user left it ($wanted)"
    close_by_keys "$dialog" Escape
    quit_program
}

row_cancelled_open_forgets_typed_text() {
    local dialog
    dialog=$(opened_by_keys "$open_dialog_title" ctrl+o)
    keys ctrl+a
    type_text "typed then cancelled"
    close_by_keys "$dialog" Escape
    active "$main"
    dialog=$(opened_by_keys "$open_dialog_title" ctrl+o)
    expect_copied "autorun.inf"
    close_by_keys "$dialog" Escape
    quit_program
}

row_dialogs_from_help_return_to_help() {
    open_help
    local dialog box
    dialog=$(opened_by_keys "$open_dialog_title" ctrl+o)
    expect_owner "$dialog" "$help"
    close_by_keys "$dialog" Escape
    active "$help"
    dialog=$(opened_by_keys "$save_dialog_title" ctrl+s)
    expect_owner "$dialog" "$help"
    close_by_keys "$dialog" Escape
    active "$help"
    open_file "$folder/files/missing/autorun.inf"
    box=$(window "$error_box_title")
    active "$box"
    expect_owner "$box" "$help"
    close_by_keys "$box" Return
    active "$help"
    close_window "$help"
    active "$main"
    quit_program
}

row_help_opened_beside_wizard_is_usable() {
    open_wizard
    help_from_question_mark
    expect_owner "$help" ""
    page_two() { [ "$(help_page_red)" -gt 5 ]; }
    wait_until "the help window to show page 2" page_two
    click "$help" $help_tab0
    click "$help" $help_maker_site
    opened() { [ "$(lines_opened)" -ge 1 ]; }
    wait_until "the maker's site to open" opened
    keys alt+s # the main window's menu rests while the wizard is open
    click "$help" $help_program_page
    opened_two() { [ "$(lines_opened)" -ge 2 ]; }
    wait_until "the program page to open" opened_two
    only_windows "$main" "$wizard" "$help"
    active "$help"
    close_help_then_wizard
}

# The help window, closed, comes back at the question mark's second click
# and can be used beside the wizard.
row_help_opened_again_beside_wizard_is_usable() {
    open_wizard
    help_from_question_mark
    close_window "$help"
    active "$wizard"
    focused "$wizard"
    help_from_question_mark
    page_two() { [ "$(help_page_red)" -gt 5 ]; }
    wait_until "the help window to show page 2" page_two
    # A click on the first tab shows page 0; two keys to the right, page 2.
    click "$help" $help_tab0
    page_zero() { [ "$(help_page_red)" = 0 ]; }
    wait_until "a click to show the help window's page 0" page_zero
    keys Right Right
    wait_until "the keys to show the help window's page 2" page_two
    close_help_then_wizard
}

row_about_box_from_help_returns_to_help() {
    open_help
    click "$help" $help_title_label
    local about
    about=$(window "$about_box_title")
    active "$about"
    expect_owner "$about" "$help"
    click_main $main_background
    active "$about"
    close_by_keys "$about" Return
    active "$help"
    close_window "$help"
    quit_program
}

row_about_box_over_help_beside_wizard() {
    open_wizard
    help_from_question_mark
    click "$help" $help_tab0
    click "$help" $help_title_label
    local about
    about=$(window "$about_box_title")
    active "$about"
    expect_owner "$about" "$help"
    click "$wizard" 20 300
    active "$about"
    close_by_keys "$about" Return
    active "$help"
    close_window "$help"
    active "$wizard"
    wizard_takes_keys "after about"
    close_window "$wizard"
    active "$main"
    quit_program
}

row_access_keys_from_help_window() {
    open_help
    keys alt+p o # "O programe" from the main window's "Pomoc" menu
    local about
    about=$(window "$about_box_title")
    active "$about"
    close_by_keys "$about" Return
    active "$main"
    close_window "$help"
    quit_program
}

row_blocked_main_window_cannot_be_closed() {
    open_wizard
    wmctrl -i -c "$main"
    wizard_takes_keys "still open"
    viewable "$main" || fail "the main window closed behind the wizard"
    close_window "$wizard"
    active "$main"
    quit_program
}

# The id of the window in the window manager's list of the windows it
# manages, as xprop writes it.
managed() {
    xprop -root _NET_CLIENT_LIST | grep -qiw "$(printf '0x%x' "$1")"
}

not_managed() {
    ! managed "$1"
}

# Opens a window with the keys given (after "--"), minimises the program,
# closes the window from the task bar while it is minimised, restores the
# program and opens the window again: it must come back in front and active,
# the program must not be minimised meanwhile, not even for a moment, and the
# main window must take keys after it has closed.
close_while_minimised() {
    local title=$1 close_keys=$2 id spy_log spy
    shift 3
    id=$(opened_by_keys "$title" "$@")
    next_request=0 minimise_requests=0
    wait_until "every window to be minimised" minimised_through "$main" "$main" "$id"
    wmctrl -i -c "$id"
    wait_until "window $id to close" not_managed "$id"
    wmctrl -i -a "$main"
    wait_until "the main window to come back" all_shown "$main"
    active "$main"
    # Every state the main window takes from here on.
    spy_log="$folder/main-states.log"
    xprop -spy -id "$main" WM_STATE >"$spy_log" 2>&1 &
    spy=$!
    wait_until "the watch on the main window's state" grep -q 'window state: Normal' "$spy_log"
    id=$(opened_by_keys "$title" "$@")
    stacked_above "$id" "$main" || fail "window $id came back behind the main window"
    if [ "$close_keys" = box ]; then close_window "$id"; else close_by_keys "$id" "$close_keys"; fi
    active "$main"
    kill "$spy"
    wait "$spy" 2>/dev/null || true
    if grep -q 'window state: Iconic' "$spy_log"; then
        fail "the program minimised itself while window $id opened again"
    fi
}

row_windows_closed_while_minimised_come_back() {
    close_while_minimised "$wizard_title" box -- ctrl+n
    close_while_minimised "$about_box_title" Return -- alt+p o
    close_while_minimised "$help_title" box -- F1
    close_while_minimised "$open_dialog_title" Escape -- ctrl+o
    close_while_minimised "$save_dialog_title" Escape -- ctrl+s
    # Save still asks for a name: the program takes keys.
    close_by_keys "$(opened_by_keys "$save_dialog_title" ctrl+s)" Escape
    active "$main"
    quit_program
}

has_state() {
    xprop -id "$1" _NET_WM_STATE | grep -q "$2"
}

lacks_state() {
    ! has_state "$@"
}

row_shaded_wizard_is_not_minimised() {
    open_wizard
    wmctrl -i -r "$wizard" -b add,shaded
    wait_until "the wizard to be rolled up" has_state "$wizard" _NET_WM_STATE_SHADED
    wmctrl -i -r "$wizard" -b remove,shaded
    wait_until "the wizard to be rolled down" lacks_state "$wizard" _NET_WM_STATE_SHADED
    wait_until "the program to be on the screen" all_viewable "$main" "$wizard"
    lacks_state "$main" _NET_WM_STATE_HIDDEN || fail "the main window is minimised"
    click "$wizard" 200 300
    active "$wizard"
    wizard_takes_keys "rolled down"
    close_window "$wizard"
    active "$main"
    quit_program
}

row_closed_by_the_close_key_returns_to_help() {
    open_help
    local id
    # The wizard by its key, the about box by the help window's title, the
    # open dialog by its key.
    id=$(opened_by_keys "$wizard_title" ctrl+n)
    close_by_keys "$id" alt+F4
    active "$help"
    click "$help" $help_tab0
    click "$help" $help_title_label
    id=$(window "$about_box_title")
    active "$id"
    close_by_keys "$id" alt+F4
    active "$help"
    id=$(opened_by_keys "$open_dialog_title" ctrl+o)
    close_by_keys "$id" alt+F4
    active "$help"
    # Keys typed now go to the help window: a dialog opened by them is its.
    id=$(opened_by_keys "$save_dialog_title" ctrl+s)
    expect_owner "$id" "$help"
    close_by_keys "$id" Escape
    active "$help"
    close_window "$help"
    quit_program
}

row_close_key_with_completion_list() {
    mkdir -p "$folder/files/deep" "$folder/files/deeper"
    local dialog
    dialog=$(opened_by_keys "$open_dialog_title" ctrl+o)
    keys ctrl+a
    type_text "$folder/files/de"
    list_open() { [ "$(visible_windows | wc -l)" -ge 3 ]; }
    wait_until "the completion list to open" list_open
    close_by_keys "$dialog" alt+F4
    active "$main"
    only_windows "$main"
    quit_program
}

row_help_from_question_mark_centred() {
    local main_frame
    settled "$main"
    read -r -a main_frame < <(frame "$main")
    open_wizard
    help_from_question_mark
    settled "$help"
    expect_centred "$help" "${main_frame[@]}"
    close_window "$help"
    active "$wizard"
    close_window "$wizard"
    active "$main"
    quit_program
}

# Waits until the window's picture stands still.
# The file the keyboard row makes: a page to show, a message in its own
# menu entry, and letters of Windows-1250 with marks in two fields.
readonly keyboard_file='[autorun]\r\nOpen=cmd.exe /c "start www.example.sk"\r\nIcon=ikonka.ico\r\nAction=Spusti\x9d m\xf4j disk\r\nLabel=M\xf4j USB\r\nShell\\Option1=Spr\xe1va\r\nShell\\Option1\\Command=msg * ahoj\r\n'

row_whole_job_by_keyboard() {
    # "Vytvoriť autorun", which has the focus at the start, pressed.
    opened_by_keys "$wizard_title" space >/dev/null
    # Page 1: Tab to the launch kinds, where nothing is chosen; Down chooses
    # the page; ">>".
    keys Tab Down Tab space
    type_text "www.example.sk"
    keys Tab space
    # Page 3: icon, action and medium's name.
    type_text "ikonka.ico"
    keys Tab
    type_text "Spustiť môj disk"
    keys Tab
    type_text "Môj USB"
    keys Tab space
    # Page 4: the menu entry, its name, Up from nothing chosen to the last
    # kind (a message), its text, and ">>" finishes.
    keys space Tab
    type_text "Správa"
    keys Tab Up Tab
    type_text "ahoj"
    close_by_keys "$(window "$wizard_title")" Tab space
    active "$main"
    choose_file "$(opened_by_keys "$save_dialog_title" ctrl+s)" "$folder/files/autorun.inf"
    active "$main"
    expect_file "$folder/files/autorun.inf" "$keyboard_file"

    # Opened again, and through "Uložiť", "Upraviť" from the editor, back in
    # the wizard, with the page's command in page 2's field.
    choose_file "$(opened_by_keys "$open_dialog_title" ctrl+o)" "$folder/files/autorun.inf"
    active "$main"
    wizard=$(opened_by_keys "$wizard_title" Tab Tab space)
    keys Right Tab
    expect_copied 'cmd.exe /c "start www.example.sk"'
    # F1 asks the question mark: help at page 2, beside the wizard; the
    # close key gives the wizard the keyboard back.
    help=$(opened_by_keys "$help_title" F1)
    page_two() { [ "$(help_page_red)" -gt 5 ]; }
    wait_until "the help window to show page 2" page_two
    close_by_keys "$help" alt+F4
    active "$wizard"
    # On through pages 3 and 4 to ">>", each field as Edit filled it: the
    # same bytes, under another name.
    keys Tab space Tab Tab Tab space Tab Tab Tab Tab
    close_by_keys "$wizard" space
    active "$main"
    mkdir "$folder/files/again"
    choose_file "$(opened_by_keys "$save_dialog_title" ctrl+s)" "$folder/files/again/autorun.inf"
    active "$main"
    expect_file "$folder/files/again/autorun.inf" "$keyboard_file"

    # The about box through the menu, closed by the close key; the program
    # ends through the menu.
    local about
    about=$(opened_by_keys "$about_box_title" alt+p o)
    close_by_keys "$about" alt+F4
    active "$main"
    # shellcheck disable=SC2034 # read by wait_until
    quitting=yes
    keys alt+s k
    wait_until "the program to end" program_ended
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" = 0 ] || fail "the program ended with status $status"
}

picture_sum() {
    import -window "$1" rgb:- 2>/dev/null | md5sum
}
picture_settled() {
    until_still "window $1's picture" picture_sum "$1"
}

# Down in the chooser's list, and whether the dialog's picture then differs
# from the one given: the first listed file is selected (or the list came).
down_changes_picture() {
    keys Down
    [ "$(picture_sum "$1")" != "$2" ]
}

row_gnome_chooser_lists_every_case() {
    printf '[autorun]\r\nopen=upper.exe\r\n' >"$folder/files/AUTORUN.INF"
    # A file the filter hides, listed first if it were shown.
    printf 'not this one\r\n' >"$folder/files/0.txt"
    local dialog still
    # The chooser opens in the program's folder, with its list focused; the
    # first file listed is chosen and opened. (Typing the folder into the
    # location field instead raced with the field's completion, which
    # filled in the one file's name once it had read the folder: Return
    # then opened the file unlisted and the next keys went to the editor.)
    dialog=$(opened_by_keys "$open_dialog_title" ctrl+o)
    picture_settled "$dialog"
    still=$(picture_sum "$dialog")
    wait_until "Down to select the first file listed" down_changes_picture "$dialog" "$still"
    # Once more, should the change have been the list coming in late.
    keys Down
    picture_settled "$dialog"
    close_by_keys "$dialog" Return
    active "$main"
    click_editor
    expect_copied "$(printf '[autorun]\nopen=upper.exe')"
    quit_program
}

run_table "$@"
