awk --frobnicate=1
