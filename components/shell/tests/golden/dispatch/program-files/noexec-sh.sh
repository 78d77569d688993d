#@ fixture: programs
#@ now: 0
./noexec.sh
