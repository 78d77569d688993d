xargs -t5
