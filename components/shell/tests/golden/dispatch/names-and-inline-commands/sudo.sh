#@ now: 0
sudo
