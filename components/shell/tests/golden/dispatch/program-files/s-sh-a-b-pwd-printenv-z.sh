#@ fixture: programs
#@ now: 0
./s.sh a b; pwd; printenv Z
