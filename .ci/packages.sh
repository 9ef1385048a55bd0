# Sourced by run.sh and check.sh: ensure_packages PKG... installs the Debian
# packages that are missing (apt-get as root, or through sudo), or says
# plainly what is needed when it cannot.
ensure_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "note: not a Debian system; this needs the equivalents of: $*" >&2
    return 0
  fi
  missing=""
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $package"
    fi
  done
  [ -z "$missing" ] && return 0

  if [ "$(id -u)" = 0 ]; then
    as_root=""
  elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
  else
    echo "error: missing Debian packages:$missing" >&2
    echo "       run as root: apt-get install$missing" >&2
    return 1
  fi
  echo "installing missing packages:$missing"
  $as_root apt-get update -q || true
  # shellcheck disable=SC2086
  if ! $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing; then
    echo "error: could not install:$missing" >&2
    echo "       install them with: apt-get install$missing" >&2
    return 1
  fi
}

job_count() {
  nproc 2>/dev/null || echo 2
}
