#@ fixture: files
set_one() { :; }; f() { echo "$1 $#"; }; f a b; echo "[$1] $#"
