# Shared helpers for the end-to-end tests: run a program in a detached tmux
# session of 80x25 and wait for what it shows, always with a deadline.
command -v tmux >/dev/null || { echo "tmux not installed: skipped"; exit 77; }

E2E_RUN=0
E2E_SOCKET="pos-e2e-$$-0"
E2E_SESSION="e2e"
E2E_DEADLINE=${E2E_DEADLINE:-30}

tmx() { tmux -L "$E2E_SOCKET" "$@"; }

# start_session DIR ENV... -- COMMAND...: runs COMMAND in DIR; the pane stays
# after it exits so its status can be read.
start_session() {
  local dir=$1; shift
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  E2E_RUN=$((E2E_RUN + 1))
  E2E_SOCKET="pos-e2e-$$-$E2E_RUN"  # a fresh server each time: a killed one may linger
  tmx -f /dev/null new-session -d -s "$E2E_SESSION" -x 80 -y 25 -c "$dir" \
    env "${envs[@]}" "$@"
  tmx set-option -t "$E2E_SESSION" remain-on-exit on >/dev/null
}

end_session() { tmx kill-server 2>/dev/null || true; }

screen_text() { tmx capture-pane -p -t "$E2E_SESSION"; }
screen_row() { screen_text | sed -n "$(($1 + 1))p"; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  screen_text >&2
  end_session
  exit 1
}

# wait_row ROW COL TEXT: until TEXT stands at ROW, COL (0-based).
wait_row() {
  local row=$1 col=$2 text=$3 end=$((SECONDS + E2E_DEADLINE)) line
  while ((SECONDS < end)); do
    line=$(screen_row "$row")
    [ "${line:$col:${#text}}" = "$text" ] && return 0
    sleep 0.05
  done
  fail "\"$text\" not shown at row $row, column $col within ${E2E_DEADLINE}s"
}

# wait_gone ROW TEXT: until row ROW no longer contains TEXT.
wait_gone() {
  local row=$1 text=$2 end=$((SECONDS + E2E_DEADLINE))
  while ((SECONDS < end)); do
    [[ "$(screen_row "$row")" != *"$text"* ]] && return 0
    sleep 0.05
  done
  fail "\"$text\" still on row $row after ${E2E_DEADLINE}s"
}

# wait_exit: until the program ended; prints its exit status.
wait_exit() {
  local end=$((SECONDS + E2E_DEADLINE)) dead
  while ((SECONDS < end)); do
    dead=$(tmx display-message -p -t "$E2E_SESSION" '#{pane_dead} #{pane_dead_status}')
    if [ "${dead%% *}" = 1 ]; then
      echo "${dead#* }"
      return 0
    fi
    sleep 0.05
  done
  fail "program did not end within ${E2E_DEADLINE}s"
}

keys() { tmx send-keys -t "$E2E_SESSION" "$@"; }

# wait_has TEXT: until TEXT stands anywhere on the screen.
wait_has() {
  local text=$1 end=$((SECONDS + E2E_DEADLINE))
  while ((SECONDS < end)); do
    screen_text | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "\"$text\" not on the screen within ${E2E_DEADLINE}s"
}
