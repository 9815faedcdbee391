# Sourced by scripts/test and scripts/screenshots, which both run the real host.

# own_network COMMAND...: runs COMMAND in a network namespace of its own with
# only loopback up, or in the current one where the user may not make one.
own_network() {
  # The host under test has the local profile's addresses compiled in, so the
  # identity emulator and vault service its tests start listen on those fixed
  # ports. A network namespace of the layer's own (where we may make one)
  # keeps them clear of a running `make run`.
  if unshare --net true 2>/dev/null; then
    unshare --net sh -c 'ip link set lo up && exec "$@"' own-network "$@"
  else
    "$@"
  fi
}
