echo a | awk '{ print > "/dev/stderr" }'
