awk --version
gawk --version
