show() { echo "$# $*"; }; show x=$(echo a   b)
