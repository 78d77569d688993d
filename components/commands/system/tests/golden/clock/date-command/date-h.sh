date +%H ''
