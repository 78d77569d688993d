#@ now: 0
sudo -s ls
