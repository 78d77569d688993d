#@ fixture: tree-chain
readlink -f c0
