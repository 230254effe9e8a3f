#!/usr/bin/env bash
# Serves one folder over SFTP on 127.0.0.1 and mounts it twice with sshfs, as two tills
# mount one file server. Everything the server needs (keys, config, pid, log) is made
# for the run in STATE and removed by stop.
#   loopback_share.sh start STATE EXPORT MOUNT1 MOUNT2 PORT
#   loopback_share.sh stop  STATE MOUNT1 MOUNT2
# Exit code 77: this machine cannot do it (no root, FUSE, sshd or sshfs).
set -euo pipefail
cmd=${1:-}
case "$cmd" in
start)
    state=${2:?state folder}; export_dir=${3:?export}; m1=${4:?mount 1}; m2=${5:?mount 2}; port=${6:?port}
    [[ $(id -u) -eq 0 ]] || { echo "needs root (sshd with its own config)" >&2; exit 77; }
    [[ -c /dev/fuse ]] || { echo "no /dev/fuse" >&2; exit 77; }
    sshd=$(command -v sshd || echo /usr/sbin/sshd)
    [[ -x $sshd ]] || { echo "no sshd (openssh-server)" >&2; exit 77; }
    command -v sshfs >/dev/null || { echo "no sshfs" >&2; exit 77; }
    mkdir -p "$state" "$export_dir" "$m1" "$m2" /run/sshd
    ssh-keygen -q -t ed25519 -N '' -f "$state/client_key"
    ssh-keygen -q -t ed25519 -N '' -f "$state/host_key"
    cp "$state/client_key.pub" "$state/authorized_keys"
    cat >"$state/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $state/host_key
AuthorizedKeysFile $state/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
StrictModes no
UsePAM no
Subsystem sftp internal-sftp
PidFile $state/sshd.pid
CONF
    "$sshd" -f "$state/sshd_config" -E "$state/sshd.log"
    for _ in $(seq 100); do [[ -s $state/sshd.pid ]] && break; sleep 0.05; done
    [[ -s $state/sshd.pid ]] || { echo "sshd did not start:" >&2; cat "$state/sshd.log" >&2; exit 1; }
    opts="IdentityFile=$state/client_key,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,LogLevel=ERROR,port=$port"
    target="root@127.0.0.1:$(realpath "$export_dir")"
    # Default caching on purpose: that is how a till mounts its share.
    sshfs -o "$opts" "$target" "$m1"
    sshfs -o "$opts" "$target" "$m2"
    ;;
stop)
    state=${2:?state folder}; m1=${3:?mount 1}; m2=${4:?mount 2}
    for m in "$m1" "$m2"; do
        if mountpoint -q "$m"; then fusermount -u "$m" 2>/dev/null || fusermount -uz "$m" || true; fi
    done
    if [[ -s $state/sshd.pid ]]; then kill "$(cat "$state/sshd.pid")" 2>/dev/null || true; fi
    rm -rf "$state"
    ;;
*)
    echo "usage: loopback_share.sh start STATE EXPORT MOUNT1 MOUNT2 PORT | stop STATE MOUNT1 MOUNT2" >&2
    exit 2
    ;;
esac
