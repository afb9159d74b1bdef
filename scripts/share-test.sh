#!/usr/bin/env bash
# Runs the writers and readers of tests/share on a real network share: a
# private sshd on 127.0.0.1 (its own host key, authorized key, free port and
# pid file) serves a temporary folder over SFTP, and sshfs mounts it twice,
# so that the two mount points stand for two machines. Everything it starts
# is stopped again, also when a step fails.
# Usage: scripts/share-test.sh BUILD_DIR [SSHFS_OPTIONS]
#   BUILD_DIR      a build with the tests (tests/share/share_test in it)
#   SSHFS_OPTIONS  extra -o options for both mounts, e.g. kernel_cache
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: scripts/share-test.sh BUILD_DIR [SSHFS_OPTIONS]}
options=${2:-}
test_binary=$build/tests/share/share_test
[ -x "$test_binary" ] || { echo "share-test: no $test_binary (build with the tests)" >&2; exit 1; }

scripts/install-deps.sh openssh-server sshfs
sshd=/usr/sbin/sshd
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

work=$(mktemp -d /tmp/zevxmlul-share.XXXXXX)
served=$work/served
mounts=("$work/first" "$work/second")
mkdir -p "$served" "${mounts[@]}"

stop_all() {
    local mount
    for mount in "${mounts[@]}"; do
        mountpoint -q "$mount" && { fusermount3 -u "$mount" 2>/dev/null || fusermount3 -uz "$mount" || true; }
    done
    if [ -s "$work/sshd.pid" ]; then
        kill "$(cat "$work/sshd.pid")" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop_all EXIT
# A signal ends the script through its exit, so that the mounts and the
# server go with it too.
trap 'exit 130' INT
trap 'exit 143' TERM

# The server's keys and configuration, all inside the work folder.
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/client_key"
cp "$work/client_key.pub" "$work/authorized_keys"
chmod 600 "$work/authorized_keys"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
AllowUsers $(id -un)
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
Subsystem sftp internal-sftp
EOF
# sshd wants its privilege separation folder, which a fresh machine lacks.
[ -d /run/sshd ] || "${sudo[@]}" mkdir -p -m 0755 /run/sshd
"$sshd" -f "$work/sshd_config" -E "$work/sshd.log"
for _ in $(seq 50); do [ -s "$work/sshd.pid" ] && break; sleep 0.1; done
[ -s "$work/sshd.pid" ] || { cat "$work/sshd.log" >&2; exit 1; }

for mount in "${mounts[@]}"; do
    sshfs -p "$port" -o IdentityFile="$work/client_key" -o StrictHostKeyChecking=no \
        -o UserKnownHostsFile=/dev/null -o BatchMode=yes ${options:+-o "$options"} \
        "$(id -un)@127.0.0.1:$served" "$mount"
done

echo "share: $served mounted on ${mounts[*]} (sshfs options: ${options:-the defaults})"
ZEVXMLUL_SHARE_MOUNTS="${mounts[0]}:${mounts[1]}" ZEVXMLUL_SHARE_SERVED="$served" \
    "$test_binary" --gtest_brief=1
