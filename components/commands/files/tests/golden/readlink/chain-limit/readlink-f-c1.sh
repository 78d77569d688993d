#@ fixture: tree-chain
readlink -f c1
