#@ fixture: tree
stat -c '%a|%b|%B|%d|%g|%G|%h|%i|%m|%o|%t|%T|%u|%U|%%|x\qy' docs
