date +%q
