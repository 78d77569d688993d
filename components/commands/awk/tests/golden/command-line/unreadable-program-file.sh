awk -f prog.awk
