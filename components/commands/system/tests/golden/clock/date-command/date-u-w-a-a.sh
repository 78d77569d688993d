#@ now: 3d
date +%u/%w/%A/%a
