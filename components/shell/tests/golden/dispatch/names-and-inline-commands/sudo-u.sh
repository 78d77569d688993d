#@ now: 0
sudo -u
