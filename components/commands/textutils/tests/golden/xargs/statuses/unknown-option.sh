xargs -L 1
