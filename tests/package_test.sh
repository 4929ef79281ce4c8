#!/bin/sh
# SPDX-License-Identifier: MIT
# What gets installed, one part per run, so that a part whose tool is
# missing is reported as skipped:
#   deb      the Debian package agrees with --version and the manual page on
#            the version and holds a working binary;
#   lintian  lintian finds no error or warning in it, and the binary is
#            hardened;
#   rpm      rpmlint passes the RPM, which holds the .deb's program files
#            and NEWS.md and, in its licence directory, LICENSE where the
#            .deb has Debian's files;
#   install  a staged install puts the binary, the manual page, NEWS.md
#            and LICENSE in place, or no LICENSE where LICENSE_DIR is empty.
# A build of the release's static program (STATIC ON, the build that makes
# the Linux tarball) makes the release's packages: each holds the
# tarball's program byte for byte and asks for no glibc newer than 2.28,
# and lintian and rpmlint pass them through the project's override and
# filter of the static program's tags alone.
# Where each file went is read from the package or the install's own
# manifest: packagers pass install directories of their own, absolute
# ones among them. lintian and rpm check release builds only, laid out as
# packages are (/usr); packages are made of sandboxed builds only.
# Usage: package_test.sh PART BUILD_DIR SOURCE_DIR PACKAGE_VERSION VERSION
#        BUILD_TYPE SANDBOXED EPOCH LICENSE_DIR STATIC
set -eu
part=$1
build=$2
src=$3
version=$4
tool_version=$5
build_type=$6
sandboxed=$7
epoch=$8
license_dir=$9
static=${10}
test_name="package_test $part"
. "$(dirname "$0")/script_setup.sh"

# make_deb: the .deb in $tmp, its path in $deb.
make_deb() {
  # cpack works out the dependencies with dpkg-shlibdeps, of the files
  # that file finds to be programs.
  need dpkg-shlibdeps dpkg-dev
  need file file
  case $sandboxed in
  ON | TRUE | 1) ;;
  *) echo "a build without the sandbox, which cpack refuses to package: skipped"; exit 77 ;;
  esac
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" > "$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log"; fail "cpack failed"; }
  deb=$tmp/bitplot_${version}_$(dpkg --print-architecture).deb
  [ -f "$deb" ] || fail "no package named $(basename "$deb")"
}

# Only a release build is hardened and fit to ship: the package checkers'
# verdicts on another (a sanitizer build's runtime, say) mean nothing.
release_only() {
  if [ "$build_type" != Release ]; then
    echo "a $build_type build, not a release: skipped"
    exit 77
  fi
}

# The oldest glibc the packages may ask for.
oldest_glibc=2.28

# tarball_program: the program of the build's Linux tarball, in
# $tmp/tarball, its path in $tarball_program.
tarball_program() {
  set -- "$build"/bitplot-"$tool_version"-linux-*.tar.gz
  [ $# = 1 ] && [ -f "$1" ] || fail "not one Linux tarball in the build: $*"
  mkdir "$tmp/tarball"
  tar -xzf "$1" -C "$tmp/tarball"
  tarball_program=$(find "$tmp/tarball" -path '*/bitplot' -type f)
  [ -n "$tarball_program" ] || fail "no program in $(basename "$1")"
}

# packaged_layout: skips unless the .deb holds its files where Debian's
# packages do; a build configured with a packager's own directories
# (Nix's store, Gentoo's versioned documentation) is no package to ship.
packaged_layout() {
  dpkg-deb -c "$deb" | awk '{ print $6 }' > "$tmp/layout"
  for path in ./usr/bin/bitplot ./usr/share/man/man1/bitplot.1.gz \
    ./usr/share/doc/bitplot/copyright; do
    grep -qxF "$path" "$tmp/layout" ||
      { echo "the build's install directories put ${path#./usr/} elsewhere than in /usr: skipped"; exit 77; }
  done
}

case $part in
deb)
  make_deb
  [ "$(dpkg-deb -f "$deb" Package)" = bitplot ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
  [ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "section"
  # Read whole: dpkg-deb killed by SIGPIPE would leave its scratch
  # directory in TMPDIR.
  dpkg-deb -f "$deb" Description > "$tmp/description"
  grep -q 'plot(5)' "$tmp/description" || fail "description"
  dpkg-deb -x "$deb" "$tmp/root"
  # Each file where the package holds it: in the build's install
  # directories, /usr/bin and the like unless a packager chose others.
  program=$(find "$tmp/root" -path '*/bin/bitplot' -type f)
  manual=$(find "$tmp/root" -path '*/man1/bitplot.1.gz' -type f)
  changelog=$(find "$tmp/root" -name changelog.gz -type f)
  for found in "$program" "$manual" "$changelog"; do
    [ -n "$found" ] && [ "$(echo "$found" | wc -l)" = 1 ] ||
      fail "the .deb holds not one program, one manual page and one changelog: $program $manual $changelog"
  done
  "$program" --version | head -n 1 | grep -q "^bitplot $tool_version\( (git [0-9a-f]*)\)\?$" ||
    fail "--version does not give version $tool_version"
  [ "$("$program" --version | tail -n 1)" = "sandbox: seccomp" ] ||
    fail "the packaged binary is not sandboxed"
  zcat "$manual" | grep -q "^\.TH BITPLOT 1 .* \"bitplot $tool_version\"" ||
    fail "the manual page's header does not give version $tool_version"
  zcat "$changelog" | head -n 1 | grep -q "^bitplot ($version) " ||
    fail "the changelog's latest entry is not version $version"
  (cd "$(dirname "$changelog")" && ls) > "$tmp/docs"
  printf '%s\n' changelog.gz copyright | cmp -s - "$tmp/docs" ||
    { cat "$tmp/docs"; fail "the .deb's documentation is not Debian's changelog.gz and copyright"; }
  "$program" "$src/examples/sun.pbm" > "$tmp/packaged.plot" ||
    fail "the packaged binary failed"
  "$build/bitplot" "$src/examples/sun.pbm" > "$tmp/built.plot"
  cmp "$tmp/packaged.plot" "$tmp/built.plot" || fail "packaged output differs"
  if [ "$static" = ON ]; then
    tarball_program
    cmp "$program" "$tarball_program" || fail "the .deb's program is not the Linux tarball's"
    # Every version of libc6 the Depends names, alternatives among them;
    # read whole, as above.
    dpkg-deb -f "$deb" Depends > "$tmp/depends"
    tr ',|' '\n\n' < "$tmp/depends" |
      sed -n 's/^ *libc6 *([<>=]* *\([^ )]*\) *).*$/\1/p' > "$tmp/libc6"
    while read -r wanted; do
      ! dpkg --compare-versions "$wanted" gt "$oldest_glibc" ||
        fail "the .deb asks for libc6 $wanted, newer than $oldest_glibc: $(cat "$tmp/depends")"
    done < "$tmp/libc6"
    echo "package: the Linux tarball's program; Depends: $(cat "$tmp/depends")"
  fi
  echo "package: ok"
  ;;
lintian)
  release_only
  # Sources with no release time of their own (a plain copy: no git, no
  # packaging/source-date) date every file 1970, which lintian rightly
  # calls ancient: such a package is not one to ship either.
  if [ "$epoch" = 0 ]; then
    echo "no release time (SOURCE_DATE_EPOCH, a git checkout or packaging/source-date): skipped"
    exit 77
  fi
  need lintian lintian
  make_deb
  packaged_layout
  # lintian exits 0 when no tag of the levels given to --fail-on was found,
  # and 2 when it could not check the package at all. Its caches of ELF
  # data stay behind in TMPDIR: the test's own, not /tmp.
  export TMPDIR="$tmp"
  lintian --fail-on error,warning "$deb" > "$tmp/lintian.log" 2>&1 ||
    { cat "$tmp/lintian.log"; fail "lintian: errors or warnings"; }
  lintian --fail-on info --pedantic -I \
    --tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-pie,hardening-no-relro \
    "$deb" > "$tmp/hardening.log" 2>&1 ||
    { cat "$tmp/hardening.log"; fail "lintian: the binary lacks hardening"; }
  # Overridden is the static program's tag, in its package alone, and
  # every override is used: nothing else passes through them.
  lintian --fail-on none --pedantic -I --show-overrides "$deb" > "$tmp/all.log" 2>&1 ||
    { cat "$tmp/all.log"; fail "lintian could not check the package"; }
  grep '^O: ' "$tmp/all.log" > "$tmp/overridden" || true
  if [ "$static" = ON ]; then
    grep -v -e '^#' -e '^$' "$src/packaging/lintian-overrides" | sed 's/^/O: /' > "$tmp/overrides"
  else
    : > "$tmp/overrides"
  fi
  cmp -s "$tmp/overrides" "$tmp/overridden" ||
    { cat "$tmp/all.log"; fail "lintian overrides other tags than the static program's"; }
  ! grep -e '-override' "$tmp/all.log" ||
    fail "lintian: an override is unused or does not match"
  echo "lintian: no errors, no warnings, hardened; overridden: $(wc -l < "$tmp/overridden") tags"
  ;;
rpm)
  release_only
  need rpmbuild rpm
  need rpmlint rpmlint
  # rpm keeps a user's database in ~/.rpmdb (Debian's setting), and
  # rpmlint's spell checker its word lists in ~/.config/enchant: the
  # test's own HOME keeps them out of the user's.
  export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config"
  mkdir "$HOME"
  make_deb
  packaged_layout
  cpack -G RPM --config "$build/CPackConfig.cmake" -B "$tmp/rpm" > "$tmp/cpack-rpm.log" 2>&1 ||
    { cat "$tmp/cpack-rpm.log"; fail "cpack could not make the RPM"; }
  rpm=$tmp/rpm/bitplot-$version-1.$(uname -m).rpm
  [ -f "$rpm" ] || fail "no RPM named $(basename "$rpm")"
  # rpmlint exits 2 or 3 when it cannot read the package and 64 when it
  # found an error; the project's settings name every tag they let pass.
  status=0
  rpmlint -c "$src/packaging/rpmlint.toml" "$rpm" > "$tmp/rpmlint.log" 2>&1 || status=$?
  if [ "$status" != 0 ] || grep -q ': [EW]: ' "$tmp/rpmlint.log"; then
    cat "$tmp/rpmlint.log"
    fail "rpmlint: status $status, or errors or warnings"
  fi
  # The .deb's files, but for the system's own directories, the
  # documentation and the licence, which each package has in its own
  # system's form, and lintian's overrides, which are Debian's alone.
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub("^\\./", "/", $6); print $6 }' |
    grep -v -e '^/usr/share/doc/' -e '^/usr/share/lintian/' | sort > "$tmp/deb.files"
  rpm -qlp "$rpm" | grep -v -e '^/usr/share/doc/' -e '^/usr/share/licenses/' |
    sort > "$tmp/rpm.files"
  cmp -s "$tmp/deb.files" "$tmp/rpm.files" ||
    { diff "$tmp/deb.files" "$tmp/rpm.files"; fail "the RPM's program files differ from the .deb's"; }
  rpm -qp --qf '[%{FILEFLAGS:fflags} %{FILENAMES}\n]' "$rpm" |
    grep -e /usr/share/doc/bitplot/ -e /usr/share/licenses/bitplot/ | sort > "$tmp/rpm.docs"
  printf '%s\n' 'd /usr/share/doc/bitplot/NEWS.md' 'l /usr/share/licenses/bitplot/LICENSE' \
    > "$tmp/want.docs"
  cmp -s "$tmp/rpm.docs" "$tmp/want.docs" ||
    { cat "$tmp/rpm.docs"; fail "the RPM's documentation is not LICENSE as %license and NEWS.md"; }
  if [ "$static" = ON ]; then
    # The .deb's program byte for byte (the deb part holds it to the Linux
    # tarball's), by the RPM's SHA-256 of it.
    [ "$(rpm -qp --qf '%{FILEDIGESTALGO}' "$rpm")" = 8 ] || fail "the RPM's file digests are not SHA-256"
    dpkg-deb -x "$deb" "$tmp/root"
    rpm -qp --qf '[%{FILEDIGESTS} %{FILENAMES}\n]' "$rpm" | grep ' /usr/bin/bitplot$' > "$tmp/rpm.digest" ||
      fail "no /usr/bin/bitplot in the RPM"
    [ "$(cut -d ' ' -f 1 "$tmp/rpm.digest")" = "$(sha256sum < "$tmp/root/usr/bin/bitplot" | cut -d ' ' -f 1)" ] ||
      fail "the RPM's program is not the .deb's"
    # No glibc symbol version newer than the oldest the packages serve.
    rpm -qp --requires "$rpm" > "$tmp/requires"
    newest=$(grep -o 'GLIBC_[0-9.]*' "$tmp/requires" | sed 's/^GLIBC_//' | sort -uV | tail -n 1)
    if [ -n "$newest" ] && dpkg --compare-versions "$newest" gt "$oldest_glibc"; then
      cat "$tmp/requires"
      fail "the RPM asks for GLIBC_$newest, newer than $oldest_glibc"
    fi
    echo "rpm: the .deb's program; its newest glibc: ${newest:-none}"
  fi
  echo "rpmlint: no errors, no warnings; the RPM holds the .deb's files"
  ;;
install)
  DESTDIR="$tmp/stage" cmake --install "$build" --prefix /opt/bitplot > /dev/null
  # Each file where the install's manifest says it went: in the build's
  # install directories, under the prefix or absolute, all under DESTDIR.
  awk -v stage="$tmp/stage" '{ print stage $0 }' "$build/install_manifest.txt" > "$tmp/manifest"
  # installed PATH: the one file of the install whose path ends in PATH.
  installed() {
    grep "/$1\$" "$tmp/manifest" > "$tmp/found" || true
    [ "$(wc -l < "$tmp/found")" = 1 ] || fail "staged install: not one $1 but: $(cat "$tmp/found")"
    [ -f "$(cat "$tmp/found")" ] || fail "staged install: no $(cat "$tmp/found")"
    cat "$tmp/found"
  }
  program=$(installed bitplot) && news=$(installed NEWS.md) &&
    manual=$(installed man1/bitplot.1.gz) || exit 1
  [ -x "$program" ] || fail "staged install: $program is not executable"
  "$program" --version > /dev/null || fail "staged install: $program does not run"
  # What a user of any system reads; the Debian files are the .deb's alone.
  (cd "$(dirname "$news")" && ls) > "$tmp/docs"
  printf '%s\n' NEWS.md | cmp -s - "$tmp/docs" ||
    { cat "$tmp/docs"; fail "staged install: the documentation is not NEWS.md"; }
  case $license_dir in
  "") licence="" ;;
  /*) licence=$tmp/stage$license_dir/LICENSE ;;
  *) licence=$tmp/stage/opt/bitplot/$license_dir/LICENSE ;;
  esac
  find "$tmp/stage" -name LICENSE > "$tmp/licence"
  echo "$licence" | sed '/^$/d' | cmp -s - "$tmp/licence" ||
    { cat "$tmp/licence"; fail "staged install: LICENSE is not in '$license_dir' alone"; }
  # Those files and nothing else.
  [ "$(wc -l < "$tmp/manifest")" = $((3 + $(wc -l < "$tmp/licence"))) ] ||
    { cat "$tmp/manifest"; fail "staged install: files other than these"; }
  echo "staged install: ok"
  ;;
*)
  fail "no such part"
  ;;
esac
