#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Boots Debian's own kernels of arm64, armhf, ppc64el, s390x and riscv64
# under qemu-system, each with a tiny initramfs: cross/boot_init as its
# init, the tool built with the sandbox required, and the cross-check's
# inputs. Inside, every input is converted under the kernel's real
# seccomp, the calls a hijacked decoder would try are made inside the
# tool's filter, and the filter's program is checked against its rule
# table and its written policy. arm64, armhf, ppc64el and riscv64 boot
# the tool cross-built against glibc; ARCH-musl boots that kernel again
# with the release's static musl program, and s390x the release's static
# glibc one, each taken from its tarball (make linux-binary, whose builds
# in NATIVE_BUILD_DIR-linux-MACHINE make the init too, with the same
# compiler). The conversions must equal the native build's; each
# hostile call must be refused (on s390x mappings of the input are
# allowed, as the manual page says), and no descriptor but the input can
# be mapped.
# The kernels come from this machine's package archive, into a private
# apt state: the system's is left alone. riscv64 is a release architecture
# from Debian 13 on, so its kernel comes from that release of the same
# archive, named in private sources.
# Usage: cross/boot.sh NATIVE_BUILD_DIR [ARCH...]
set -euo pipefail
native=${1:?usage: cross/boot.sh NATIVE_BUILD_DIR [ARCH...]}
native=$(cd "$native" && pwd)
shift
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2> /dev/null || echo 2)
archs=("$@")
[ ${#archs[@]} -gt 0 ] ||
  archs=(arm64 arm64-musl armhf armhf-musl ppc64el ppc64el-musl s390x riscv64 riscv64-musl)

# ARCH: compiler triplet of a glibc cross build, or uname -m's name of a
# release program; kernel package, qemu, machine, console.
declare -A triplet=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf
  [ppc64el]=powerpc64le-linux-gnu [riscv64]=riscv64-linux-gnu)
declare -A machine=([arm64-musl]=aarch64 [armhf-musl]=armv7l [ppc64el-musl]=ppc64le
  [riscv64-musl]=riscv64 [s390x]=s390x)
declare -A kernel_package=([arm64]=linux-image-arm64 [armhf]=linux-image-armmp
  [ppc64el]=linux-image-powerpc64le [s390x]=linux-image-s390x [riscv64]=linux-image-riscv64)
declare -A qemu=([arm64]="qemu-system-aarch64 -M virt -cpu cortex-a57"
  [armhf]="qemu-system-arm -M virt" [ppc64el]="qemu-system-ppc64 -M pseries -cpu power9 -vga none"
  [s390x]="qemu-system-s390x -M s390-ccw-virtio" [riscv64]="qemu-system-riscv64 -M virt -bios default")
declare -A console=([arm64]=ttyAMA0 [armhf]=ttyAMA0 [ppc64el]=hvc0 [s390x]=ttysclp0
  [riscv64]=ttyS0)
# The Debian release whose archive has the architecture, where the
# machine's own does not.
declare -A release=([riscv64]=trixie)
# The Debian package of each qemu, where its name is not the machine's.
declare -A qemu_package=([arm64]=qemu-system-arm [armhf]=qemu-system-arm
  [ppc64el]=qemu-system-ppc [s390x]=qemu-system-misc [riscv64]=qemu-system-misc)

# Every tool first, so that a missing one stops the check in one line
# that names its package, not in a cross build's configure error.
for arch in "${archs[@]}"; do
  [ -n "${triplet[$arch]:-}${machine[$arch]:-}" ] ||
    { echo "boot-check: $arch: not one of ${!triplet[*]} ${!machine[*]}" >&2; exit 1; }
  debian=${arch%-musl}
  # A release program's build is make linux-binary's.
  compiler=tar:tar
  [ -z "${triplet[$arch]:-}" ] || compiler="${triplet[$arch]}-g++:g++-${triplet[$arch]}"
  for tool in "$compiler" \
    "${qemu[$debian]%% *}:${qemu_package[$debian]}" cpio:cpio; do
    command -v "${tool%%:*}" > /dev/null ||
      { echo "boot-check: ${tool%%:*} not found: install the Debian package ${tool#*:}" >&2; exit 1; }
  done
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/inputs"
"$native/make_inputs" "$work/inputs"
cp "$src/examples/sun.pbm" "$work/inputs/"

# What every kernel must give: the native build's conversions, and each
# hostile call refused.
"$native/boot_init" --host "$work/inputs" "$native/bitplot" > "$work/want"
refused="refused by the sandbox"
probes() {
  local map=$refused other=$refused huge=ok
  # s390x's mmap is allowed unchecked: the input can be mapped, memory
  # shared, and the other descriptors are closed before the filter.
  [ "$1" != s390x ] || { map=ok other="Bad file descriptor"; }
  # Debian's armhf kernel has no transparent huge pages: the filter lets
  # the advice through, and the kernel itself refuses it.
  [ "$1" != armhf ] || huge="Invalid argument"
  local call
  for call in open socket execve fork "write to another descriptor" \
    "read another descriptor" "readv of another descriptor" "writev to another descriptor" \
    "seek another descriptor" "close another descriptor"; do
    echo "probe $call: $refused"
  done
  printf '%s\n' "probe executable anonymous memory: $map" \
    "probe executable mapping of the input: $map" "probe readable mapping of the input: $map" \
    "probe readable mapping of another descriptor: $other" \
    "probe shared writable mapping of a read-write descriptor: $other" \
    "probe shared anonymous memory: $map"
  for call in mprotect "a handler for SIGSEGV" "a signal other than SIGABRT" \
    "a signal to another process" "SIGABRT to another process" \
    "tgkill of another thread of this process" "tkill of another thread" \
    "tkill of this thread with another signal" "futex wait" "private futex wait" \
    "futex wake and operation"; do
    echo "probe $call: $refused"
  done
  printf '%s\n' "probe futex wake: ok" "probe private futex wake: ok" "probe 64 MiB: ok" \
    "probe other advice for memory: $refused" "probe huge pages for memory: $huge" \
    "probe read the input: ok" "probe readv of the input: ok" "probe seek the input: ok" \
    "probe write to standard error: ok" \
    "probe writev to standard output and standard error: ok" "probe close the input: ok" \
    "probe ended: 0" "probe the read-write file holds: original text"
}

# opts: the options of a private apt state for ARCH, from the machine's
# own sources; for an architecture of a later release, from private
# sources that name that release of the archive the machine's own release
# comes from.
apt_for() {
  local dir=$work/apt-$1
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/parts"
  touch "$dir/status"
  local state=(-o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache"
    -o "Dir::State::status=$dir/status" -o "APT::Sandbox::User=root")
  if [ -n "${release[$1]:-}" ]; then
    local codename archive
    codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
    archive=$(apt-get "${state[@]}" --print-uris update |
      sed -n "s|^'\(.*/\)dists/$codename/InRelease'.*|\1|p" | head -n 1)
    [ -n "$archive" ] || { echo "boot-check: no archive of $codename in this machine's apt sources" >&2; exit 1; }
    echo "deb [arch=$1 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive ${release[$1]} main" \
      > "$dir/sources.list"
    state+=(-o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=$dir/parts")
  fi
  opts=("${state[@]}" -o "APT::Architecture=$1" -o "APT::Architectures::=$1")
}

failed=0
for arch in "${archs[@]}"; do
  start=$(date +%s)
  # The Debian architecture whose kernel boots it.
  debian=${arch%-musl}
  if [ -n "${machine[$arch]:-}" ]; then
    # The release's program, and the init built beside it.
    build=$native-linux-${machine[$arch]}
    name=bitplot-$(cat "$build/version")-linux-${machine[$arch]}
    [ -f "$build/$name.tar.gz" ] ||
      { echo "boot-check: $arch: no $build/$name.tar.gz: make linux-binary makes it" >&2; exit 1; }
    cmake --build "$build" -j "$jobs" --target boot_init > /dev/null
    mkdir "$work/release-$arch"
    tar -xzf "$build/$name.tar.gz" -C "$work/release-$arch"
    program=$work/release-$arch/$name/bitplot
  else
    # The tool and the init, static, so that the initramfs needs no
    # library.
    t=${triplet[$arch]}
    build=$native/boot-$arch
    cmake -S "$src" -B "$build" -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_CXX_COMPILER="$t-g++" \
      -DCMAKE_SYSTEM_PROCESSOR="${t%%-*}" -DCMAKE_EXE_LINKER_FLAGS=-static \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DBITPLOT_SANDBOX=ON > "$work/$arch-cmake.log" ||
      { cat "$work/$arch-cmake.log"; exit 1; }
    cmake --build "$build" -j "$jobs" --target bitplot boot_init > /dev/null
    program=$build/bitplot
  fi

  apt_for "$debian"
  apt-get "${opts[@]}" -q update > "$work/$arch-apt.log" 2>&1 ||
    { tail -n 5 "$work/$arch-apt.log"; exit 1; }
  image=$(apt-cache "${opts[@]}" depends "${kernel_package[$debian]}" | sed -n 's/^  Depends: \(linux-image-.*\)$/\1/p' | head -n 1)
  (cd "$work" && apt-get "${opts[@]}" -q download "$image:$debian" > /dev/null)
  mkdir "$work/kernel-$arch"
  dpkg-deb -x "$work"/linux-image-*_"$debian".deb "$work/kernel-$arch"
  rm -f "$work"/linux-image-*_"$debian".deb
  kernel=$(find "$work/kernel-$arch/boot" -name 'vmlinu[xz]-*' | head -n 1)

  root=$work/root-$arch
  mkdir -p "$root"
  cp -r "$work/inputs" "$root/"
  cp "$build/boot_init" "$root/init"
  cp "$program" "$root/bitplot"
  (cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) > "$work/initrd-$arch"

  # shellcheck disable=SC2086 # the machine's words
  timeout 300 ${qemu[$debian]} -m 512 -nographic -no-reboot -nic none -kernel "$kernel" \
    -initrd "$work/initrd-$arch" -append "console=${console[$debian]} panic=-1 quiet" \
    < /dev/null > "$work/$arch.console" 2>&1 || true
  tr -d '\r' < "$work/$arch.console" > "$work/$arch.lines"
  grep '^result ' "$work/$arch.lines" > "$work/$arch.got" || true
  grep '^probe ' "$work/$arch.lines" > "$work/$arch.probes" || true
  verdict=ok
  if ! grep -q '^boot-init: done' "$work/$arch.lines"; then
    verdict="did not finish"
    tail -n 20 "$work/$arch.lines"
  elif ! diff "$work/want" "$work/$arch.got" > "$work/$arch.diff"; then
    verdict="conversions differ from the native build's"
    head -n 20 "$work/$arch.diff"
  elif ! probes "$debian" | diff - "$work/$arch.probes"; then
    verdict="a hostile call was not refused"
  elif ! grep -Eqx 'filter: [0-9]+ cases, 0 wrong' "$work/$arch.lines"; then
    verdict="the filter's program differs from its rules"
    grep '^filter: ' "$work/$arch.lines" || true
  elif ! grep -qx 'sandbox: seccomp' "$work/$arch.lines"; then
    verdict="the build under test has no sandbox"
  fi
  [ "$verdict" = ok ] || failed=1
  echo "boot-check: $arch ($(basename "$kernel")): $(wc -l < "$work/$arch.got") conversions, $(wc -l < "$work/$arch.probes") probes, $(( $(date +%s) - start )) s: $verdict"
done
exit $failed
