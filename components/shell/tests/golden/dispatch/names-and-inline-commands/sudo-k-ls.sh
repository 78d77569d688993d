#@ now: 0
sudo -k ls
