# A virtual X display for the Wine runs, sourced by their scripts. The server
# picks a free display number itself and tells it through a pipe, instead of
# a number guessed from lock files that a parallel run may take at the same
# moment.

# start_virtual_display FOLDER: starts the server (its pipe and log in
# FOLDER), sets server to its process and DISPLAY to it. When it does not
# start, prints its log and returns 1.
start_virtual_display() {
  local number
  mkfifo "$1/display" || return 1
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$1/display" >"$1/server.log" 2>&1 &
  server=$!
  if ! read -r number <"$1/display" || [ -z "$number" ]; then
    cat "$1/server.log" >&2
    return 1
  fi
  export DISPLAY=:$number
}

# stop_virtual_display: ends the server that start_virtual_display started.
stop_virtual_display() {
  if [ -n "${server:-}" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
}
