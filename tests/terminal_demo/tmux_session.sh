# What the terminal tests share, sourced after setting name (the test's
# name, for messages) and the folders: a tmux server of their own with one
# pane (the session "$name"), read and typed into as a person would.
#   T ARGS...        tmux on the test's own server
#   fail TEXT        says why, shows the screen and ends the test
#   screen           the pane's text now
#   wait_for TEXT    until the pane shows TEXT (10 s at most)
#   wait_gone TEXT   until it no longer does
#   keys KEYS...     types them, then lets the program draw
socket=qel-$name-$$
T() { tmux -L "$socket" "$@"; }
cleanup() { T kill-server >/dev/null 2>&1; }
trap cleanup EXIT
fail() {
    echo "tmux_$name: $*" >&2
    echo "--- the screen:" >&2
    T capture-pane -t "$name" -p >&2
    exit 1
}
screen() { T capture-pane -t "$name" -p; }
wait_for() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed: $1"
}
wait_gone() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" || return 0
        sleep 0.1
    done
    fail "the screen still shows: $1"
}
keys() { T send-keys -t "$name" "$@"; sleep 0.3; }
