yes | head -n 2500 | split && wc -l xaa xab xac
