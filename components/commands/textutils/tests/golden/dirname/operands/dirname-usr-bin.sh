dirname /usr/bin/
