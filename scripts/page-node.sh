# Sourced by the scripts that run the page's tools: puts the Node.js and npm that
# install-deps.sh fetched into build/node (when the system's Node.js is missing or
# too old) first on PATH. Expects the repository folder as the current folder.
ORVANTA_NODE_DIR=$PWD/build/node
if [ -x "$ORVANTA_NODE_DIR/bin/node" ]; then
  export PATH="$ORVANTA_NODE_DIR/bin:$PATH"
fi
# Node.js 22's compile cache, which the page's tools turn on, goes to the build
# folder rather than the temp folder.
export NODE_COMPILE_CACHE=$PWD/build/node-compile-cache
