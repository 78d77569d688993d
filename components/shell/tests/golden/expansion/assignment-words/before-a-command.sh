A=1 B=$(echo 2 3) printenv B; printenv A
