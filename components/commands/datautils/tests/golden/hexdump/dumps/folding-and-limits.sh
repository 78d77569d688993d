#@ fixture: bytes
hexdump zeros; hexdump -s 60 -n 2 -C zeros; hexdump -s x zeros; hexdump -n y zeros
