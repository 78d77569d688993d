#@ now: 20d5s
date -u --utc
