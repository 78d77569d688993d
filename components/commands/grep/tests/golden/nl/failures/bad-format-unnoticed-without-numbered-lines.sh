#@ file: /home/ana/f ""
nl -n xx f
