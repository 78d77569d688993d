xargs -n x
