#@ fixture: scripts
source lib.sh a b; echo "$x [$1] $#"
