# shellcheck shell=bash
# What the scenario tables share: keys, windows, the program's windows and
# points in them, and the runner that starts the program afresh for each row.
# A script sets `program` and `rows` ("name|what the row shows"), may name
# in `known_failures` (keyed "<window manager's name>:<row>") the rows known
# not to hold yet under a window manager, with the reason ("sometimes: "
# before it when the row fails only at times: such a row runs once more after
# a failure and fails the table when it fails again, so that a steady fault
# still shows),
# defines a function row_<name> for each row, and calls run_table with the
# names of the rows to run (all when none). Before each row the runner calls
# before_row when the script defines it.
#
# Needs: the sourcing script's `program` (the program to start), `rows`,
#   `row_<name>` functions, optionally `known_failures` and `before_row`;
#   VENDARO_WM (the window manager's command line, openbox when unset) and
#   VENDARO_ROW_LIMIT (seconds for one row, 60 when unset); the tools of
#   require_tools below and the window manager's own programs.
# Gives: to each row, `folder` (the row's own folder, with `files/` as the
#   program's current folder), `main` (the main window's id), `menu` (the
#   menu bar's height), `wm_name` (the window manager's own name, which
#   policy differences are keyed by) and the steps below; from run_table, a
#   line "PASS|FAIL|KNOWN FAIL <row>" for each row, a closing line
#   "N passed, N failed, …", and status 0 only when no row failed.

# A failure inside a command substitution ends the script too.
shopt -s inherit_errexit

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=driver.sh
source "$here/driver.sh"

# ---- What the rows share -------------------------------------------------------------

row_limit=${VENDARO_ROW_LIMIT:-60} # seconds for one row

# The window manager's command line (VENDARO_WM tries another) and the
# tools every table drives the desktop with.
wm=${VENDARO_WM:-openbox}
wm_tools=()
for word in $wm; do
    [ "${word#-}" != "$word" ] || wm_tools+=("$word") # the programs, not their options
done
require_tools Xvfb xdotool xprop xwininfo xclip wmctrl xmodmap import convert compare "${wm_tools[@]}"

keys() {
    xdotool key --delay 40 "$@"
}

# Types text with 40 ms between keys, as needed for letters with diacritics.
# A letter that the keyboard map lacks (the Slovak ones with marks) is first
# given a key of its own for the rest of the X server's life: xdotool would
# map it for its one key press and take it away again, at times before the
# program has read the new map, and the letter would be lost.
type_text() {
    local LC_ALL=C.UTF-8 text=$1 i keysym free
    for ((i = 0; i < ${#text}; i++)); do
        printf -v keysym 'U%04X' "'${text:i:1}"
        [ "$keysym" \> U007F ] || continue
        grep -qx "$keysym" "$work/letters" 2>/dev/null && continue
        free=$(xmodmap -pke | awk 'NF == 3 && $3 == "=" {code = $2} END {print code}')
        [ -n "$free" ] || fail "no free key for ${text:i:1}"
        xmodmap -e "keycode $free = $keysym $keysym"
        echo "$keysym" >>"$work/letters"
    done
    xdotool type --delay 40 "$1"
}

is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

active() {
    wait_until "window $1 ($(xdotool getwindowname "$1" 2>/dev/null)) to be active" is_active "$1"
}

clipboard_is() {
    [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "$1" ]
}

clipboard_ends_with() {
    local text
    text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null) || return 1
    [ "${text%"$1"}" != "$text" ]
}

# Copies the focused text field's whole text and waits for it.
expect_copied() {
    keys ctrl+a ctrl+c
    wait_until "the clipboard to hold '$1'" clipboard_is "$1"
}

viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

not_viewable() {
    ! viewable "$1"
}

all_viewable() {
    local id
    for id in "$@"; do viewable "$id" || return 1; done
}

none_viewable() {
    local id
    for id in "$@"; do not_viewable "$id" || return 1; done
}

# Minimised, as the window manager says in the window's WM_STATE, whether it
# unmaps the window (most do) or keeps it mapped (mutter).
iconic() {
    xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'
}

all_iconic() {
    local id
    for id in "$@"; do iconic "$id" || return 1; done
}

# On the screen: mapped and not minimised.
all_shown() {
    local id
    for id in "$@"; do viewable "$id" && ! iconic "$id" || return 1; done
}

# The program's visible windows, sorted.
visible_windows() {
    xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | sort
}

# Checks that exactly the windows given are visible.
only_windows() {
    local expected
    expected=$(printf '%s\n' "$@" | sort)
    [ "$(visible_windows)" = "$expected" ] ||
        fail "visible windows are $(visible_windows | tr '\n' ' '), not $*"
}

# The window the given one is transient for (belongs to), or nothing.
owner_of() {
    local id
    id=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -z "$id" ] || echo $((id))
}

expect_owner() {
    [ "$(owner_of "$1")" = "$2" ] || fail "window $1 belongs to '$(owner_of "$1")', not '$2'"
}

# The outer frame of a window, "x y width height", as the window manager
# drew it.
frame() {
    local x y w h l r t b
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4}
        /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
        END {print x, y, w, h}')
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

# The client area of a window, "x y width height" on the screen.
client() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# True when window $1 is stacked above window $2.
stacked_above() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g')
    local a b i=0 id
    for id in $order; do
        i=$((i + 1))
        [ $((id)) = "$1" ] && a=$i
        [ $((id)) = "$2" ] && b=$i
    done
    [ -n "${a:-}" ] && [ -n "${b:-}" ] && [ "$a" -gt "$b" ]
}

# Waits until the window's frame stands still where the window manager put
# it (a window is moved into place just after its first display).
settled() {
    until_still "window $1" frame "$1"
}

# until_still <what> <command...>: waits until the command prints the same
# twice in a row, and again once more.
last_seen=""
same_as_before() {
    local now
    now=$("$@")
    [ "$now" = "$last_seen" ] && return 0
    last_seen=$now
    return 1
}
until_still() {
    local what=$1
    shift
    last_seen=""
    wait_until "$what to stand still" same_as_before "$@"
    wait_until "$what to stand still" same_as_before "$@"
}

# Saves a part of the screen ("x y width height") to a PNG file.
screenshot() {
    local file=$1 x=$2 y=$3 w=$4 h=$5
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$file"
}

# The number of pixels in which two pictures differ.
differing_pixels() {
    compare -metric AE "$1" "$2" null: 2>&1 || true
}

# The share (per thousand) of strongly red pixels in a part of the screen:
# the frames and captions of the help window's annotated pictures.
red_per_thousand() {
    local file="$folder/red.png"
    screenshot "$file" "$@"
    # Red above 60 %, green and blue below 30 %: a mask for each channel,
    # the three joined by their minimum (-fx does the same pixel by pixel,
    # some ten times slower).
    convert "$file" -alpha off \
        \( -clone 0 -channel R -separate +channel -threshold 60% \) \
        \( -clone 0 -channel G -separate +channel -threshold 30% -negate \) \
        \( -clone 0 -channel B -separate +channel -threshold 30% -negate \) \
        -delete 0 -evaluate-sequence min -format '%[fx:int(mean * 1000)]' info:
}

# Checks, for a while, that no window of the program other than those given
# shows up (a tooltip appears about 0.7 s after the pointer stopped). The
# only wait in the table that ends on time rather than on a state: it tests
# that a state never comes.
no_other_window_for() {
    local seconds=$1 end
    shift
    end=$((SECONDS + seconds))
    while [ "$SECONDS" -lt "$end" ]; do
        only_windows "$@"
        sleep 0.1
    done
}

program_ended() {
    ! program_running
}

# Closes the main window with its close box and checks that the program
# ended cleanly.
quit_program() {
    # shellcheck disable=SC2034 # read by wait_until
    quitting=yes
    wmctrl -i -c "$main"
    wait_until "the program to end" program_ended
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" = 0 ] || fail "the program ended with status $status"
}

# Closes a window with its close box and waits until it has gone.
close_window() {
    wmctrl -i -c "$1"
    wait_until "window $1 to close" not_viewable "$1"
}

# The windows' titles.
readonly main_title='^Vendaro2$'
readonly wizard_title='^Vytvori.* autorun$'
readonly help_title='HELP$'
readonly open_dialog_title='^Otvori.* autorun\.inf$'
readonly save_dialog_title='^Ulo.* autorun\.inf$'
readonly error_box_title='^Vendaro 2$'
readonly about_box_title='^O programe$'

# Points in the windows, in client coordinates.
menu=0                              # height of the main window's menu bar
readonly main_background="20 370"   # the main window's picture, clear of other windows
readonly wizard_tab4="220 28"       # tab "Krok 4"
readonly wizard_check_box="45 55"   # CheckBox1 on page 4
readonly wizard_question_mark="385 9"
readonly help_tab0="56 19"          # tab "O Programe"
readonly help_title_label="80 62"   # Label1, "Vendaro 2 "
readonly help_maker_site="60 383"   # Label33
readonly help_program_page="75 399" # Label31
readonly about_program_page="60 71" # Label3

click_main() { # x y below the menu bar
    click "$main" "$1" $((menu + $2))
}
click_create() { click_main 264 54; }
click_open() { click_main 264 102; }
click_edit() { click_main 424 334; }
click_editor() { click_main 200 150; }

# Opens the wizard with the main window's button and waits until it is active.
open_wizard() {
    click_create
    wizard=$(window "$wizard_title")
    active "$wizard"
}

# Keys typed into a wizard that shows page 1 with the tab strip focused, as
# at its first display, land in page 2's first field.
wizard_takes_keys() {
    keys Right Tab
    type_text "$1"
    expect_copied "$1"
}

# Opens the help window with F1 from the main window.
open_help() {
    keys F1
    help=$(window "$help_title")
    active "$help"
}


# Presses keys and prints the id of the window they open, titled like the
# pattern given, once it is active.
opened_by_keys() {
    local title=$1 id
    shift
    keys "$@"
    id=$(window "$title")
    active "$id"
    echo "$id"
}

# Presses keys and waits until they have closed the window given.
close_by_keys() {
    local id=$1
    shift
    keys "$@"
    wait_until "window $id to close" not_viewable "$id"
}

# Moves the help window to the screen's top right corner, where it leaves
# the main window's left part and the wizard clear.
move_help_aside() {
    local screen_width help_width
    screen_width=$(xwininfo -root | awk '/Width:/ {print $2}')
    help_width=$(frame "$help" | cut -d' ' -f3)
    move_to "$help" $((screen_width - help_width)) 20
}

# Moves a window to a place on the screen (its frame or its client area,
# as the window manager takes the request) and waits until it stands there.
# Moves the help window into the screen's lower right corner, clear of
# windows centred over the main window.
move_help_to_corner() {
    local screen help_frame
    screen=$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
    help_frame=$(frame "$help")
    move_to "$help" $((${screen% *} - $(cut -d' ' -f3 <<<"$help_frame"))) \
        $((${screen#* } - $(cut -d' ' -f4 <<<"$help_frame")))
}

# Fails when the point x y of window $1 lies within window $3's frame: a
# click there would reach that window, not $1.
expect_clear_of() {
    local x y fx fy fw fh
    read -r x y _ _ < <(client "$1")
    x=$((x + $2))
    y=$((y + $3))
    read -r fx fy fw fh < <(frame "$4")
    if [ "$x" -ge "$fx" ] && [ "$x" -lt $((fx + fw)) ] && [ "$y" -ge "$fy" ] && [ "$y" -lt $((fy + fh)) ]; then
        fail "the point $2,$3 of window $1 is under window $4"
    fi
}

move_to() {
    local before
    before=$(client "$1")
    xdotool windowmove "$1" "$2" "$3"
    moved() { [ "$(client "$1")" != "$2" ]; }
    wait_until "window $1 to move" moved "$1" "$before"
    settled "$1"
}

# Types a path into a file dialog's file name and accepts it.
choose_file() {
    keys ctrl+a
    type_text "$2"
    close_by_keys "$1" Return
}

# Runs the open dialog with the keyboard and opens the path given.
open_file() {
    choose_file "$(opened_by_keys "$open_dialog_title" ctrl+o)" "$1"
}

# ---- Running the table ------------------------------------------------------------------

# Starts the program with the arguments given and waits until its main
# window is there; `main` and `menu` describe that window.
start_program_window() {
    start_program "$program" "$folder" "$@"
    main=$(window "$main_title")
    eval "$(xdotool getwindowgeometry --shell "$main")"
    # The client area under the menu bar is 538 x 380 at 100 %.
    menu=$((HEIGHT * 100 / table_scale - 380))
}

# The same, and waits until the main window is active.
start_main() {
    start_program_window "$@"
    active "$main"
}

run_row() {
    local name=$1
    (
        set -e
        SECONDS=0
        limit=$row_limit
        folder="$work/$name"
        mkdir -p "$folder"
        trap stop_program EXIT
        if declare -F before_row >/dev/null; then
            before_row
        fi
        "row_$name"
    )
}

# The name the window manager gives itself on the root window ("Openbox",
# "Xfwm4", "Metacity"), which the rows' policy differences are keyed by.
wm_name=""
read_wm_name() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    wm_name=$(xprop -id "$check" _NET_WM_NAME | sed -n 's/.*= "\(.*\)"/\1/p')
}

run_table() {
    limit=60
    trap stop_desktop EXIT
    start_desktop "$wm" 1280x1024
    read_wm_name
    echo "Window manager: $wm_name ($wm)"
    declare -p known_failures >/dev/null 2>&1 || declare -gA known_failures=()

    local passed=0 failed=0 known_failed=0 retried=0 failures=() entry name status known
    for entry in "${rows[@]}"; do
        name=${entry%%|*}
        if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then
            continue
        fi
        # Not in a condition: there the shell would ignore failed commands.
        set +e
        run_row "$name"
        status=$?
        set -e
        known=${known_failures["$wm_name:$name"]:-}
        if [ "${known#sometimes: }" != "$known" ] && [ "$status" != 0 ]; then
            echo "FAILED ONCE $name under $wm_name, known to fail at times: ${known#sometimes: }; once more"
            set +e
            run_row "$name"
            status=$?
            set -e
            retried=$((retried + 1))
        fi
        # From here a row failing at times is judged as any other.
        [ "${known#sometimes: }" = "$known" ] || known=""
        if [ -n "$known" ] && [ "$status" = 0 ]; then
            echo "FAIL $name: passes under $wm_name, known to fail there ($known): the table's list is out of date"
            failed=$((failed + 1))
            failures+=("$name")
        elif [ -n "$known" ]; then
            echo "KNOWN FAIL $name under $wm_name: $known"
            known_failed=$((known_failed + 1))
        elif [ "$status" = 0 ]; then
            echo "PASS $name: ${entry#*|}"
            passed=$((passed + 1))
        else
            echo "FAIL $name: ${entry#*|}"
            failed=$((failed + 1))
            failures+=("$name")
        fi
    done
    [ "$failed" = 0 ] || echo "Failed rows: ${failures[*]}"
    echo "$passed passed, $failed failed, $known_failed known to fail, $retried run again" \
        "after failing once, under $wm_name"
    [ "$failed" = 0 ]
}
