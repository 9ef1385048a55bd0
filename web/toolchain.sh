# Sourced by check.sh and run.sh after .ci/packages.sh: Debian's emscripten
# and what it needs, and Chromium for the page's tests. emscripten's tools
# run on node and find acorn through NODE_PATH: this machine's node may not
# be Debian's, so the path is taken from the package.
ensure_packages emscripten node-acorn chromium python3
acorn_dir=$(dpkg -L node-acorn 2>/dev/null | grep '/acorn$' | grep -v '/bin/' | head -n 1)
if [ -n "$acorn_dir" ]; then
  NODE_PATH=$(dirname "$acorn_dir")${NODE_PATH:+:$NODE_PATH}
  export NODE_PATH
fi
