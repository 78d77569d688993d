#@ file: /home/ana/s "#!/bin/sh\necho\n"
#@ file: /home/ana/p "#!/usr/bin/env python3\nprint()\n"
#@ file: /home/ana/j.json "#!/bin/bash\n{}\n"
file s p j.json; file -i -b s
