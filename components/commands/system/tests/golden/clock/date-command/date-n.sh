#@ now: 1us
date +%N
