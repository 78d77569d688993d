#@ file: /home/ana/f "1\n2\n"
sed --quiet --expression=2p f
