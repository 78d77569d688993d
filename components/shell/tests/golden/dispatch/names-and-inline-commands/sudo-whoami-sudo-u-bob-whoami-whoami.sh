#@ now: 0
sudo whoami; sudo -u bob whoami; whoami
