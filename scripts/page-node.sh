# Sourced by the scripts that run the page's tools: puts the Node.js and npm that
# install-deps.sh fetched into build/node (when the system's Node.js is missing or
# too old) first on PATH. Expects the repository folder as the current folder.
ORVANTA_NODE_DIR=$PWD/build/node
if [ -x "$ORVANTA_NODE_DIR/bin/node" ]; then
  export PATH="$ORVANTA_NODE_DIR/bin:$PATH"
fi
