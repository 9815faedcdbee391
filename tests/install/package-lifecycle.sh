#!/usr/bin/env bash
# Usage: package-lifecycle.sh SCRATCH DEB...   (as root)
# Installs the packages into a throwaway root, a copy-on-write overlay of this machine's / in
# a mount namespace of its own, then removes and purges them there. SCRATCH/upper collects
# every file the run wrote; SCRATCH/results holds what each step said and, after remove and
# after purge, what the packages left behind. This machine's own files are never written:
# the overlay and its mounts end with the namespace. The namespace has a network of its own
# with only a loopback, so apt finds everything on this machine or fails. systemd does not
# run as PID 1 here, so no unit starts: the service is started once by hand, as its user.
set -euo pipefail
scratch="$(realpath "$1")"
shift
mkdir -p "$scratch"/{upper,work,merged,results,debs}
cp "$@" "$scratch/debs/"

# Files of the upper layer that differ from this machine's: added, changed or (as a
# whiteout, a 0/0 character device) removed. dpkg's and apt's own records, logs and caches
# are not the packages' leftovers.
leftovers() {
  (cd "$scratch/upper" && find . -mindepth 1 \( -type d -o -print \) | sed 's|^\./||' | sort) |
    { grep -vE '^(var/lib/dpkg|var/lib/apt|var/log|var/cache)/' || true; } |
    while read -r path; do
      if [ -c "$scratch/upper/$path" ]; then
        echo "removed /$path"
      elif [ -L "$scratch/upper/$path" ]; then
        [ "$(readlink "$scratch/upper/$path")" = "$(readlink "/$path" 2>/dev/null)" ] || echo "left /$path"
      elif ! cmp -s "$scratch/upper/$path" "/$path"; then
        echo "left /$path"
      fi
    done
  # Folders the run made that this machine does not have.
  (cd "$scratch/upper" && find . -mindepth 1 -type d | sed 's|^\./||' | sort) |
    { grep -vE '^(var/lib/dpkg|var/lib/apt|var/log|var/cache)(/|$)' || true; } |
    while read -r path; do [ -d "/$path" ] || echo "left /$path/"; done
}

in_root() {
  local step="$1"
  shift
  local status=0
  chroot "$scratch/merged" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    "$@" >"$scratch/results/$step.out" 2>&1 || status=$?
  echo "$status" >"$scratch/results/$step.status"
}

export -f leftovers in_root
export scratch
# shellcheck disable=SC2016 # expanded by the shell inside the namespace
unshare --mount --net --propagation private bash -euo pipefail -c '
  ip link set lo up
  merged="$scratch/merged"
  mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$merged"
  mount -t proc proc "$merged/proc"
  mount --rbind /dev "$merged/dev"
  mount -t tmpfs tmpfs "$merged/run"
  mount -t tmpfs tmpfs "$merged/tmp"
  mkdir "$merged/tmp/debs"
  mount --bind "$scratch/debs" "$merged/tmp/debs"
  debs=()
  for deb in "$scratch"/debs/*.deb; do debs+=("/tmp/debs/${deb##*/}"); done

  in_root simulate apt-get install --simulate "${debs[@]}"
  in_root install apt-get install --yes "${debs[@]}"
  in_root version mossgate-vault --version
  in_root desktop-file-validate desktop-file-validate /usr/share/applications/com.quillmarsh.mossgate.desktop
  in_root verify systemd-analyze verify /lib/systemd/system/mossgate-vault.service
  in_root user getent passwd mossgate-vault
  in_root conffiles dpkg-query --showformat "\${Conffiles}" --show mossgate-vault
  in_root conffile-mode stat --format "%a %U" /etc/mossgate-vault.conf
  in_root enabled systemctl is-enabled mossgate-vault.service
  # The service makes its data (database and key) on its first start, as its user; the
  # unit of earlier versions (DynamicUser=) kept it in /var/lib/private.
  in_root data sh -c "install -d -o mossgate-vault -g mossgate-vault -m 0700 /var/lib/mossgate-vault &&
    { timeout 3 runuser -u mossgate-vault -- mossgate-vault --data /var/lib/mossgate-vault \
        --project demo-deb --identity-emulator http://127.0.0.1:9099 --listen 127.0.0.1:4317 || true; } &&
    ls -l /var/lib/mossgate-vault &&
    install -d -m 0700 /var/lib/private/mossgate-vault && touch /var/lib/private/mossgate-vault/vault.db"
  # Installing over the installed packages runs the upgrade path of their scripts; the
  # settings the operator edited and the data stay.
  in_root upgrade sh -c "sed -i s/^MOSSGATE_VAULT_PROJECT=.*/MOSSGATE_VAULT_PROJECT=edited/ /etc/mossgate-vault.conf &&
    dpkg --install /tmp/debs/*.deb </dev/null >/dev/null &&
    grep ^MOSSGATE_VAULT_PROJECT= /etc/mossgate-vault.conf && ls /var/lib/mossgate-vault &&
    systemctl is-enabled mossgate-vault.service"
  in_root remove apt-get remove --yes mossgate mossgate-vault
  leftovers >"$scratch/results/after-remove.txt"
  # apt no longer finds packages that came from files once they are removed.
  in_root purge dpkg --purge mossgate mossgate-vault
  leftovers >"$scratch/results/after-purge.txt"
'
