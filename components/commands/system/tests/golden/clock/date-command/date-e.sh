#@ now: 20d
date +%e
