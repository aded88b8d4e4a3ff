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
  # The pane must stay after the program ends so its status can be read; set
  # before the program starts, since a quick exit would otherwise take the
  # server with it.
  # The server reads its configuration after the client returns: keep the file.
  E2E_CONF=${E2E_CONF:-$(mktemp)}
  echo "set -g remain-on-exit on" >"$E2E_CONF"
  # tmux may show a pane dead before it knows the exit status, so a small
  # shell records the status in a file.
  E2E_STATUS=$(mktemp -u)
  tmx -f "$E2E_CONF" new-session -d -s "$E2E_SESSION" -x 80 -y 25 -c "$dir" \
    sh -c 'f=$1; shift; "$@"; echo $? >"$f.tmp"; mv "$f.tmp" "$f"' sh "$E2E_STATUS" \
    env "${envs[@]}" "$@"
}

end_session() {
  tmx kill-server 2>/dev/null || true
  [ -n "${E2E_CONF:-}" ] && rm -f "$E2E_CONF" && E2E_CONF=""
  [ -n "${E2E_STATUS:-}" ] && rm -f "$E2E_STATUS"
  return 0
}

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
  local end=$((SECONDS + E2E_DEADLINE))
  while ((SECONDS < end)); do
    if [ -s "$E2E_STATUS" ]; then
      cat "$E2E_STATUS"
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
