xargs --max-lines=1
